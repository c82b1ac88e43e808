#pragma once
// Reads an .xls workbook back with Debian's python3-xlrd (read_xls.py beside this file): the sheet names,
// and the cells of the first sheet as [value, type, bold, number format].

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The JSON printed by read_xls.py; an empty object when xlrd could not read the file (Error says why).
// Cells ("row,column") limits the answer to those cells.
QJsonObject ReadXls(const QString &FileName, QString *Error = nullptr, const QStringList &Cells = {});

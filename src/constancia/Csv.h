#pragma once
// Comma-separated values as RFC 4180 writes them: a field holding a comma, a double quote or a line break
// goes between double quotes with its quotes doubled; records end in CR LF.

#include <QStringList>

namespace Csv {

QString Campo(const QString &Valor);
// One record: the fields quoted as needed, joined by commas, ended by CR LF.
QString Registro(const QStringList &Campos);

}  // namespace Csv

#pragma once
// Reading and writing whole files in tests.

#include <QByteArray>
#include <QString>

// The bytes of the file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// The file read as UTF-8 text; empty when it cannot be read.
QString readTextFile(const QString &path);
// Writes data to path, making its folders; fails the current test when the file cannot be written.
void writeFile(const QString &path, const QByteArray &data);

#pragma once
// Comma-separated values as RFC 4180 writes them: a field holding a comma, a double quote or a line break
// goes between double quotes with its quotes doubled; records end in CR LF.

#include <QDateTime>
#include <QStringList>

namespace Csv {

// Values as the machine-readable outputs (CSV and JSON lines) write them: a moment in ISO 8601 without a
// zone, milliseconds only when not zero (2012-01-31T14:25:30, 2012-01-31T14:25:30.250), and a length in
// seconds, signed, always with three decimals after a dot whatever the locale (30.000, -5.000, 30.383): a
// column holds one number format.
QString FechaIso(const QDateTime &Momento);
QString Segundos(qint64 Ms);

QString Campo(const QString &Valor);
// One record: the fields quoted as needed, joined by commas, ended by CR LF.
QString Registro(const QStringList &Campos);

// The records of a text written as above (quoted fields may hold commas, quotes and line breaks; records
// may also end in a bare LF). An empty text has none.
QList<QStringList> Lee(const QString &Texto);

}  // namespace Csv

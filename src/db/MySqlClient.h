#pragma once
// Reads a MySQL result straight from the client library behind Qt's MySQL driver, on the driver's own
// connection. Values are converted here without any locale or time zone: date-times become zone-free
// wall-clock values exactly as the server sent them, and a large report loads several times faster than
// through QSqlQuery::value().

#include <QSqlDatabase>
#include <QString>

#include "db/BufferedResult.h"

namespace MySqlClient {

// Whether the client library can be used for this connection (a Qt MySQL connection whose client library
// exports what is needed). Otherwise callers read through QSqlQuery.
bool usable(const QSqlDatabase &database);

// Switches off several statements per call on the connection: a text can never smuggle a second
// statement behind the one it shows. Throws EDatabaseError when the server refuses.
void disableMultiStatements(const QSqlDatabase &database);

// Runs SQL and reads its whole result. Throws EDatabaseError with the server's message, also when the
// statement returns no result set.
BufferedResult select(const QSqlDatabase &database, const QString &sql);

}  // namespace MySqlClient

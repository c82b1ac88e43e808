#pragma once
// An error of the SQLite database Config.db told to the user: the file named, what is wrong in Spanish
// (missing, locked, not a database, a table or column missing, read-only), and the engine's own text on
// the lines beneath for the expert.

#include <QString>

class QSqlError;

QString SqliteErrorText(const QString &file, const QSqlError &error);

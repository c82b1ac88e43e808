#pragma once
// A text typed by the user, as an SQL string literal for the server of a connection: MySQL escaping
// (CadenaMySQL) on MySQL, doubled single quotes (CadenaSQL) on every other server and without a connection.

#include <QString>

class NvkConnection;

QString LiteralFor(const NvkConnection *Connection, const QString &Text);

#include "db/SqlLiteral.h"

#include "db/NvkConnection.h"
#include "shell/NvkStrings.h"

QString LiteralFor(const NvkConnection *Connection, const QString &Text)
{
    return Connection && Connection->isMySql() ? CadenaMySQL(Text) : CadenaSQL(Text);
}

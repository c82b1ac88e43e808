/*
 * The pointer is tested before isMySql is called, so a null connection takes the CadenaSQL branch.
 */
#include "db/SqlLiteral.h"

#include "core/NvkStrings.h"
#include "db/NvkConnection.h"

QString LiteralFor(const NvkConnection *Connection, const QString &Text)
{
    return Connection && Connection->isMySql() ? CadenaMySQL(Text) : CadenaSQL(Text);
}

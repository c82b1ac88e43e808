#include "db/NvkZQuery.h"

#include "db/MemTable.h"
#include "db/NvkConnection.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "support/nvkDebugUtils.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Native column types of the MySQL client library (mysql_com.h), as QSqlField::typeID() reports them.
enum MySqlType {
    kDecimal = 0, kTiny = 1, kShort = 2, kLong = 3, kFloat = 4, kDouble = 5, kTimestamp = 7, kLongLong = 8,
    kInt24 = 9, kDate = 10, kTime = 11, kDateTime = 12, kYear = 13, kNewDate = 14, kVarChar = 15, kBit = 16,
    kNewDecimal = 246, kTinyBlob = 249, kMediumBlob = 250, kLongBlob = 251, kBlob = 252,
};

// The MySQL connection speaks utf8mb4, so text lengths come in bytes of four per character.
constexpr int kMySqlBytesPerChar = 4;

DataSet::FieldType typeFromMetaType(const QMetaType &type)
{
    switch (type.id()) {
    case QMetaType::QString: return DataSet::ftWideString;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return DataSet::ftSmallint;
    case QMetaType::Int: return DataSet::ftInteger;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return DataSet::ftLargeint;
    case QMetaType::Float:
    case QMetaType::Double: return DataSet::ftFloat;
    case QMetaType::Bool: return DataSet::ftBoolean;
    case QMetaType::QDate: return DataSet::ftDate;
    case QMetaType::QTime: return DataSet::ftTime;
    case QMetaType::QDateTime: return DataSet::ftDateTime;
    case QMetaType::QByteArray: return DataSet::ftBlob;
    case QMetaType::QUuid: return DataSet::ftGuid;
    default: return DataSet::ftUnknown;
    }
}

DataSet::FieldType mySqlFieldType(const QSqlField &field)
{
    const DataSet::FieldType byValue = typeFromMetaType(field.metaType());
    switch (field.typeID()) {
    case kTiny:
    case kShort:
    case kYear: return byValue == DataSet::ftLargeint ? DataSet::ftInteger : DataSet::ftSmallint;
    case kLong:
    case kInt24: return byValue == DataSet::ftLargeint ? DataSet::ftLargeint : DataSet::ftInteger;
    case kLongLong:
    case kBit: return DataSet::ftLargeint;
    case kFloat:
    case kDouble: return DataSet::ftFloat;
    case kDecimal:
    case kNewDecimal: return DataSet::ftBCD;
    case kDate:
    case kNewDate: return DataSet::ftDate;
    case kTime: return DataSet::ftTime;
    case kTimestamp:
    case kDateTime: return DataSet::ftDateTime;
    case kTinyBlob:
    case kMediumBlob:
    case kLongBlob:
    case kBlob: return byValue == DataSet::ftBlob ? DataSet::ftBlob : DataSet::ftWideMemo;
    default: return byValue;
    }
}

QString errorText(const QSqlError &error)
{
    const QString server = error.databaseText().trimmed();
    return server.isEmpty() ? error.driverText().trimmed() : server;
}

// The driver hands date-times over in the machine's zone; the program keeps zone-free wall-clock values.
QVariant wallClockValue(const QVariant &value)
{
    const QDateTime moment = value.toDateTime();
    if (!moment.isValid() || moment.timeSpec() == Qt::UTC)
        return value;
    return AppContext::wallClock(moment.date(), moment.time());
}

}  // namespace

TNVKZQuery::TNVKZQuery(QObject *owner) : DataSet(owner) {}

TNVKZQuery::~TNVKZQuery() = default;

void TNVKZQuery::setConnection(NvkConnection *connection)
{
    if (connection == connection_)
        return;
    close();
    connection_ = connection;
}

void TNVKZQuery::setSQL(const QString &text)
{
    if (text == sql_)
        return;
    close();
    sql_ = text;
}

[[noreturn]] void TNVKZQuery::raiseFailure(const QString &message) const
{
    throw EDatabaseError(message.isEmpty() ? QStringLiteral("Error desconocido al ejecutar el query") : message);
}

void TNVKZQuery::open()
{
    if (isActive())
        return;
    try {
        if (!connection_)
            raiseFailure(QStringLiteral("El query %1 no tiene conexión").arg(objectName()));
        connection_->connect();
        QSqlQuery query(connection_->sqlDatabase());
        query.setForwardOnly(true);
        const bool mySql = connection_->isMySql();
        if (mySql)
            query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!query.exec(sql_))
            raiseFailure(errorText(query.lastError()));
        if (!query.isSelect())
            raiseFailure(QStringLiteral("La sentencia no devuelve registros"));

        const QSqlRecord record = query.record();
        QList<Field> fields;
        QList<int> dateTimeColumns;
        fields.reserve(record.count());
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField field = record.field(i);
            const FieldType type = mySql ? mySqlFieldType(field) : typeFromMetaType(field.metaType());
            int size = 0;
            if (isTextType(type) && field.length() > 0)
                size = mySql ? field.length() / kMySqlBytesPerChar : field.length();
            fields.append({field.name(), type, size});
            if (type == ftDateTime)
                dateTimeColumns.append(i);
        }

        const int columns = fields.size();
        QList<QVariant> values;
        if (query.size() > 0)
            values.reserve(qsizetype(query.size()) * columns);
        int rows = 0;
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                values.append(query.value(c));
            for (int c : dateTimeColumns) {
                QVariant &cell = values[values.size() - columns + c];
                cell = wallClockValue(cell);
            }
            ++rows;
        }
        if (query.lastError().isValid())
            raiseFailure(errorText(query.lastError()));

        notifyAboutToReset();
        fields_ = std::move(fields);
        values_ = std::move(values);
        rowCount_ = rows;
        setState(dsBrowse);
        resetCursor();
        notifyReset();
    } catch (const Exception &error) {
        WriteSQLErrorFile(error, sql_);
        throw;
    }
}

void TNVKZQuery::close()
{
    if (!isActive())
        return;
    notifyAboutToReset();
    fields_.clear();
    values_.clear();
    rowCount_ = 0;
    setState(dsInactive);
    resetCursor();
    notifyReset();
}

void TNVKZQuery::execSQL()
{
    try {
        if (!connection_)
            raiseFailure(QStringLiteral("El query %1 no tiene conexión").arg(objectName()));
        connection_->connect();
        QSqlQuery query(connection_->sqlDatabase());
        query.setForwardOnly(true);
        if (!query.exec(sql_))
            raiseFailure(errorText(query.lastError()));
        rowsAffected_ = query.numRowsAffected();
    } catch (const Exception &error) {
        WriteSQLErrorFile(error, sql_);
        throw;
    }
}

QString TNVKZQuery::fieldName(int column) const { return fields_.value(column).name; }

DataSet::FieldType TNVKZQuery::fieldType(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_[column].type : ftUnknown;
}

int TNVKZQuery::fieldSize(int column) const { return fields_.value(column).size; }

QVariant TNVKZQuery::value(int row, int column) const
{
    if (row < 0 || row >= rowCount_ || column < 0 || column >= fields_.size())
        return QVariant();
    return values_[qsizetype(row) * fields_.size() + column];
}

QList<int> TNVKZQuery::destinationFields(const MemTable &Destino, const QString &Excluido) const
{
    QList<int> destination;
    destination.reserve(fields_.size());
    for (const Field &field : fields_) {
        const bool excluded = field.name.compare(Excluido, Qt::CaseInsensitive) == 0;
        destination.append(excluded ? -1 : Destino.findField(field.name));
    }
    return destination;
}

void TNVKZQuery::copyRow(MemTable &Destino, const QList<int> &destination) const
{
    const int row = recNo();
    for (int c = 0; c < destination.size(); ++c) {
        const int target = destination[c];
        if (target < 0)
            continue;
        const QVariant source = value(row, c);
        if (isTextType(Destino.fieldType(target)) && !source.isNull())
            Destino.setValue(target, source.toString());
        else
            Destino.setValue(target, source);
    }
}

void TNVKZQuery::CopiaRegistro(MemTable &Destino, const QString &Excluido) const
{
    copyRow(Destino, destinationFields(Destino, Excluido));
}

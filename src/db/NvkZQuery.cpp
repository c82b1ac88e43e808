/*
 * Runs a query's SQL and either buffers its rows in result_ (open) or hands them over one at a
 * time without keeping them (stream). Both connect first, then take the MySqlClient path when the
 * connection is MySQL and its handle is usable, and otherwise read through QSqlQuery on the
 * calling thread. The buffer is one flat list of cells, row after row, which the accessors and the
 * copying into a MemTable index by row and column. Changing the connection or the SQL closes the
 * query, so the buffered rows stay those of the current text. Errors are written with the SQL and
 * thrown on.
 */
#include "db/NvkZQuery.h"

#include "core/nvkDebugUtils.h"
#include "db/EsperaServidor.h"
#include "db/MemTable.h"
#include "db/MySqlClient.h"
#include "db/NvkConnection.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

namespace {

// Unsigned 32-bit values go to ftLargeint because 4294967295 does not fit a signed int. A meta
// type that is not listed gives ftUnknown instead of an error.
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

QString errorText(const NvkConnection &connection, const QSqlError &error)
{
    const QString text = connection.errorText(error);
    return text.isEmpty() ? QStringLiteral("Error desconocido al ejecutar el query") : text;
}

// Drivers hand date-times over in the machine's zone; the program keeps zone-free wall-clock values.
QVariant wallClockValue(const QVariant &value)
{
    const QDateTime moment = value.toDateTime();
    // A null cell gives an invalid moment and stays null; a UTC value is taken as wall-clock
    // already.
    if (!moment.isValid() || moment.timeSpec() == Qt::UTC)
        return value;
    // Date and time are passed as they read in the value's own zone, without conversion: 10:30 at
    // UTC+2 goes in as 10:30, not as 08:30.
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

void TNVKZQuery::requireConnection() const
{
    // connection_ is a QPointer, so a connection destroyed in the meantime reads as null and ends
    // here as well.
    if (!connection_)
        throw EDatabaseError(QStringLiteral("El query %1 no tiene conexión").arg(objectName()));
    connection_->connect();
}

// Any driver: rows through QSqlQuery, types from the values' meta types.
BufferedResult TNVKZQuery::readThroughQt() const
{
    QSqlQuery query(connection_->sqlDatabase());
    // Each row is read once, in order, and copied into the result, so the driver need not keep
    // rows for going back.
    query.setForwardOnly(true);
    if (!query.exec(sql_))
        throw EDatabaseError(errorText(*connection_, query.lastError()));
    // The check follows exec, so a statement without rows has already taken effect when this error
    // is raised.
    if (!query.isSelect())
        throw EDatabaseError(QStringLiteral("La sentencia no devuelve registros"));

    BufferedResult result;
    const QSqlRecord record = query.record();
    QList<int> dateTimeColumns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        const FieldType type = typeFromMetaType(field.metaType());
        // The driver gives a negative length when it does not know it; that becomes 0, as for
        // fields that are not text.
        result.fields.append({field.name(), type, isTextType(type) ? qMax(0, field.length()) : 0});
        if (type == ftDateTime)
            dateTimeColumns.append(i);
    }
    const int columns = result.fields.size();
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            result.values.append(query.value(c));
        for (int c : dateTimeColumns) {
            // The row just appended is the last `columns` cells. With 3 columns and two rows read,
            // size is 6 and column 1 is cell 6 - 3 + 1 = 4.
            QVariant &cell = result.values[result.values.size() - columns + c];
            cell = wallClockValue(cell);
        }
        ++result.rowCount;
    }
    // next() returns false both at the end and on a failure; without this test a broken read would
    // pass for a complete result.
    if (query.lastError().isValid())
        throw EDatabaseError(errorText(*connection_, query.lastError()));
    return result;
}

void TNVKZQuery::open()
{
    if (isActive())
        return;
    try {
        requireConnection();
        const QSqlDatabase database = connection_->sqlDatabase();
        // Rows gather in a local first, so a failure leaves the query closed and sends no reset
        // notification.
        BufferedResult result;
        if (connection_->isMySql() && MySqlClient::usable(database))
            // The server may take long or lock-wait: the windows keep painting meanwhile.
            EsperaServidor(*connection_, [&] { result = MySqlClient::select(database, sql_); });
        else
            result = readThroughQt();
        // The announcement must come before result_ changes, and notifyReset after state and
        // cursor are set, so that listeners do not read a half-changed data set.
        notifyAboutToReset();
        result_ = std::move(result);
        setState(dsBrowse);
        resetCursor();
        notifyReset();
    } catch (const Exception &error) {
        WriteSQLErrorFile(error, sql_);
        throw;
    }
}

void TNVKZQuery::stream(const std::function<void(const QList<BufferedResult::Field> &)> &Fields,
                        const std::function<void(const FetchedValue *)> &Row, const std::function<QString()> &Estado)
{
    close();
    try {
        requireConnection();
        const QSqlDatabase database = connection_->sqlDatabase();
        if (connection_->isMySql() && MySqlClient::usable(database)) {
            // A server may stall before the first row or between any two: every read can be cancelled.
            EsperaServidor(
                *connection_,
                [&] {
                    // The stream is created inside the lambda, so it is used and destroyed on the
                    // thread that runs the lambda. next() gives null after the last row.
                    MySqlClient::RowStream rows(database, sql_);
                    Fields(rows.fields());
                    for (const FetchedValue *row = rows.next(); row; row = rows.next())
                        Row(row);
                },
                Estado);
            return;
        }
        const BufferedResult result = readThroughQt();
        Fields(result.fields);
        const qsizetype columns = result.fields.size();
        QList<FetchedValue> row(columns);
        // `first` is the index of a row's first cell. The product is computed as qsizetype because
        // 50,000,000 rows of 50 columns exceed an int; with no columns the loop does not run.
        for (qsizetype first = 0; first < qsizetype(result.rowCount) * columns; first += columns) {
            for (qsizetype c = 0; c < columns; ++c) {
                row[c].kind = FetchedValue::Variant;
                // The row points into `result` instead of copying, which is why its values hold
                // only during the call.
                row[c].variant = &result.values[first + c];
            }
            Row(row.constData());
        }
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
    result_ = BufferedResult();
    setState(dsInactive);
    resetCursor();
    notifyReset();
}

void TNVKZQuery::execSQL()
{
    try {
        requireConnection();
        QSqlQuery query(connection_->sqlDatabase());
        query.setForwardOnly(true);
        // The flag is set inside the lambda so that the waiting and the direct path share one
        // statement, and the error is raised after the wait has ended.
        bool executed = false;
        const auto execute = [&] { executed = query.exec(sql_); };
        if (connection_->isMySql())
            EsperaServidor(*connection_, execute);
        else
            execute();
        if (!executed)
            throw EDatabaseError(errorText(*connection_, query.lastError()));
        // Reached only on success: a failed statement leaves the count of the previous one.
        rowsAffected_ = query.numRowsAffected();
    } catch (const Exception &error) {
        WriteSQLErrorFile(error, sql_);
        throw;
    }
}

// QList::value gives a default field for a column out of range, so the three accessors below
// return defaults instead of failing.
QString TNVKZQuery::fieldName(int column) const { return result_.fields.value(column).name; }

DataSet::FieldType TNVKZQuery::fieldType(int column) const { return result_.fields.value(column).type; }

int TNVKZQuery::fieldSize(int column) const { return result_.fields.value(column).size; }

QVariant TNVKZQuery::value(int row, int column) const
{
    const qsizetype columns = result_.fields.size();
    // Outside the buffer, which includes a closed query, the answer is an invalid QVariant.
    if (row < 0 || row >= result_.rowCount || column < 0 || column >= columns)
        return QVariant();
    return result_.values[row * columns + column];
}

QList<int> TNVKZQuery::destinationFields(const MemTable &Destino, const QString &Excluido) const
{
    QList<int> destination;
    destination.reserve(result_.fields.size());
    for (const BufferedResult::Field &field : result_.fields) {
        const bool excluded = field.name.compare(Excluido, Qt::CaseInsensitive) == 0;
        // One entry is appended per query field, skipped ones included, because copyRow uses the
        // position in this list as the query's column number.
        destination.append(excluded ? -1 : Destino.findField(field.name));
    }
    return destination;
}

void TNVKZQuery::copyRow(MemTable &Destino, const QList<int> &destination) const
{
    // Destino turns values into text for its text fields and keeps nulls as they are.
    const int row = recNo();
    for (int c = 0; c < destination.size(); ++c)
        if (destination[c] >= 0)
            Destino.setValue(destination[c], value(row, c));
}

void TNVKZQuery::CopiaRegistro(MemTable &Destino, const QString &Excluido) const
{
    copyRow(Destino, destinationFields(Destino, Excluido));
}

/*
 * Runs SQL on the connection that Qt's MySQL driver already holds open and turns the server's text
 * rows into typed values. The C functions are resolved once into a shared table, while the raw
 * handle is taken from the QSqlDatabase when a call needs it. A RowStream sends its statement when
 * built, hands out one row per next() and, through finish(), leaves the connection free for
 * another statement; select() drains such a stream into a buffer. The remaining functions use the
 * same handle to switch off multi-statements and to give another thread what it needs to end a
 * blocked call.
 */
#include "db/MySqlClient.h"

#include "platform/Errors.h"

#include <mariadb/mysql.h>
#include <sys/socket.h>
#include <QDate>
#include <QDateTime>
#include <QLibrary>
#include <QSqlDriver>
#include <QTime>
#include <charconv>

namespace {

// The client library is the one Qt's MySQL driver has already loaded; its functions are looked up there
// once, so the program does not link against it itself.
struct ClientApi {
    decltype(&mysql_real_query) realQuery = nullptr;
    decltype(&mysql_use_result) useResult = nullptr;
    decltype(&mysql_store_result) storeResult = nullptr;
    decltype(&mysql_field_count) fieldCount = nullptr;
    decltype(&mysql_num_fields) numFields = nullptr;
    decltype(&mysql_fetch_fields) fetchFields = nullptr;
    decltype(&mysql_fetch_row) fetchRow = nullptr;
    decltype(&mysql_fetch_lengths) fetchLengths = nullptr;
    decltype(&mysql_free_result) freeResult = nullptr;
    decltype(&mysql_more_results) moreResults = nullptr;
    decltype(&mysql_next_result) nextResult = nullptr;
    decltype(&mysql_errno) errorNumber = nullptr;
    decltype(&mysql_error) errorText = nullptr;
    decltype(&mysql_set_server_option) setServerOption = nullptr;
    decltype(&mysql_thread_id) threadId = nullptr;
    decltype(&mysql_get_socket) socket = nullptr;

    // One missing symbol makes the whole table unusable: callers test this once and then call
    // through the pointers unchecked.
    bool complete() const
    {
        return setServerOption && realQuery && useResult && storeResult && fieldCount && numFields && fetchFields
               && fetchRow && fetchLengths && freeResult && moreResults && nextResult && errorNumber && errorText
               && threadId && socket;
    }
};

template <typename Function>
void resolve(QLibrary &library, Function &target, const char *name)
{
    // A symbol the library lacks resolves to null, which complete() then reports.
    target = reinterpret_cast<Function>(library.resolve(name));
}

const ClientApi &api()
{
    // Initialised once, even when several threads arrive together. A failed load is kept as well,
    // as a table of nulls, and is not tried again while the program runs.
    static const ClientApi loaded = [] {
        ClientApi functions;
        // Destroying this local QLibrary does not unload the library, so the resolved pointers
        // outlive it.
        QLibrary library(QStringLiteral("mariadb"), 3);
        if (!library.load())
            return functions;
        resolve(library, functions.realQuery, "mysql_real_query");
        resolve(library, functions.useResult, "mysql_use_result");
        resolve(library, functions.storeResult, "mysql_store_result");
        resolve(library, functions.fieldCount, "mysql_field_count");
        resolve(library, functions.numFields, "mysql_num_fields");
        resolve(library, functions.fetchFields, "mysql_fetch_fields");
        resolve(library, functions.fetchRow, "mysql_fetch_row");
        resolve(library, functions.fetchLengths, "mysql_fetch_lengths");
        resolve(library, functions.freeResult, "mysql_free_result");
        resolve(library, functions.moreResults, "mysql_more_results");
        resolve(library, functions.nextResult, "mysql_next_result");
        resolve(library, functions.errorNumber, "mysql_errno");
        resolve(library, functions.errorText, "mysql_error");
        resolve(library, functions.setServerOption, "mysql_set_server_option");
        resolve(library, functions.threadId, "mysql_thread_id");
        resolve(library, functions.socket, "mysql_get_socket");
        return functions;
    }();
    return loaded;
}

// The pointer is borrowed: the driver owns it, and it is good only while that connection stays
// open.
MYSQL *handleOf(const QSqlDatabase &database)
{
    if (!database.isOpen() || !database.driver())
        return nullptr;
    // Qt registers the handle under the name of the struct behind the MYSQL typedef.
    const QVariant handle = database.driver()->handle();
    // The type name must be checked before the variant's bytes are read as a MYSQL pointer; the
    // handle of another driver, such as SQLite, carries another name and gives null.
    const char *typeName = handle.typeName();
    if (!typeName || (qstrcmp(typeName, "MYSQL*") != 0 && qstrcmp(typeName, "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

// Call it straight after the failing function: the client keeps only the error of its most recent
// call.
[[noreturn]] void raiseServerError(MYSQL *mysql)
{
    const QString message = QString::fromUtf8(api().errorText(mysql)).trimmed();
    throw EDatabaseError(message.isEmpty() ? QStringLiteral("Error desconocido del servidor MySQL") : message);
}

// TEXT and BLOB columns share their type codes, and only the character set tells them apart.
constexpr unsigned kBinaryCharset = 63;
// The driver talks utf8mb4 with the server, so text widths come in bytes of four per character.
constexpr unsigned long kBytesPerChar = 4;

DataSet::FieldType fieldType(const MYSQL_FIELD &field)
{
    const bool isUnsigned = field.flags & UNSIGNED_FLAG;
    // Numbers and dates carry the binary character set too, so this flag is consulted only in the
    // text and blob cases.
    const bool binary = field.charsetnr == kBinaryCharset;
    switch (field.type) {
    // An unsigned SMALLINT reaches 65535, which still fits the int that select() stores for it.
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR: return DataSet::ftSmallint;
    // An unsigned INT reaches 4294967295, beyond a 32-bit int, so it is widened to a large
    // integer.
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24: return isUnsigned ? DataSet::ftLargeint : DataSet::ftInteger;
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_BIT: return DataSet::ftLargeint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE: return DataSet::ftFloat;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL: return DataSet::ftBCD;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE: return DataSet::ftDate;
    case MYSQL_TYPE_TIME: return DataSet::ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP: return DataSet::ftDateTime;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB: return binary ? DataSet::ftBlob : DataSet::ftWideMemo;
    case MYSQL_TYPE_GEOMETRY: return DataSet::ftBlob;
    default: return binary ? DataSet::ftBlob : DataSet::ftWideString;
    }
}

template <typename Number>
bool parseNumber(const char *text, unsigned long length, Number &value)
{
    // from_chars takes no notice of the locale. The whole text must be used up: an empty text,
    // "12abc" or a number too large for the type all give false.
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length;
}

// Digits at a fixed place ("2024-03-15 13:45:07.250"); -1 when they are not digits.
int digits(const char *text, unsigned long length, unsigned long at, unsigned long count)
{
    // Checked first so that a short text is never read past its end; the client gives a length
    // with each value.
    if (at + count > length)
        return -1;
    int value = 0;
    for (unsigned long i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

QDate parseDate(const char *text, unsigned long length)
{
    // MySQL's zero date "0000-00-00" has month 0, which makes the QDate invalid, and fetched()
    // then returns the same empty value as for NULL.
    return QDate(digits(text, length, 0, 4), digits(text, length, 5, 2), digits(text, length, 8, 2));
}

// "HH:MM:SS[.ffffff]" from position at, rounded to the millisecond (a length of 30.4 s stored as a double
// comes back as 30.399999); an invalid time when it is not one (negative or beyond a day).
QTime parseTime(const char *text, unsigned long length, unsigned long at)
{
    // The places are fixed, so "100:00:00" has its minutes read from ":0", which gives -1 and an
    // invalid time.
    const QTime seconds(digits(text, length, at, 2), digits(text, length, at + 3, 2), digits(text, length, at + 6, 2));
    if (!seconds.isValid())
        return QTime();
    int microseconds = 0;
    if (at + 8 < length && text[at + 8] == '.') {
        // Digits after the sixth are ignored. The subtraction cannot wrap below zero, because the
        // test above has found a character at position at + 8.
        const unsigned long fraction = std::min<unsigned long>(6, length - at - 9);
        microseconds = digits(text, length, at + 9, fraction);
        if (microseconds < 0)
            return QTime();
        // Scales a short fraction to microseconds: ".25" is read as 25 and multiplied by ten four
        // times, giving 250000.
        for (unsigned long i = fraction; i < 6; ++i)
            microseconds *= 10;
    }
    // Adding half a millisecond before the division rounds to the nearest: 399999 + 500 = 400499,
    // which gives 400 ms.
    const int total = seconds.msecsSinceStartOfDay() + (microseconds + 500) / 1000;
    return total < 86400000 ? QTime::fromMSecsSinceStartOfDay(total) : QTime();
}

// The Julian day number of 1970-01-01, used to count date-times from that day.
constexpr qint64 kJulianDayOfEpoch = 2440588;
constexpr qint64 kMsecsPerDay = 86400000;

FetchedValue fetched(const MYSQL_FIELD &field, DataSet::FieldType type, const char *text, unsigned long length)
{
    FetchedValue result;
    // A null pointer is SQL NULL. An empty string has a pointer and length 0, so it goes on and
    // stays a text value.
    if (!text)
        return result;
    const auto integer = [&result](qint64 value) {
        result.kind = FetchedValue::Integer;
        result.integer = value;
    };
    switch (type) {
    case DataSet::ftSmallint:
    case DataSet::ftInteger:
        if (qint64 number = 0; parseNumber(text, length, number))
            integer(number);
        break;
    case DataSet::ftLargeint:
        // BIT arrives as raw bytes, highest first, not as digits: the bytes 1 and 2 give (1 << 8)
        // | 2 = 258. The unsigned char cast keeps a byte above 127 from spreading its sign over
        // the higher bits.
        if (field.type == MYSQL_TYPE_BIT) {
            quint64 bits = 0;
            for (unsigned long i = 0; i < length; ++i)
                bits = (bits << 8) | static_cast<unsigned char>(text[i]);
            integer(qint64(bits));
        } else if (field.flags & UNSIGNED_FLAG) {
            // Values above the signed range keep their bits: 18446744073709551615 is stored as -1,
            // and select() casts it back to unsigned with the help of unsignedLarge().
            if (quint64 number = 0; parseNumber(text, length, number))
                integer(qint64(number));
        } else if (qint64 number = 0; parseNumber(text, length, number)) {
            integer(number);
        }
        break;
    case DataSet::ftFloat:
    case DataSet::ftBCD:
        if (parseNumber(text, length, result.real))
            result.kind = FetchedValue::Real;
        break;
    case DataSet::ftDate:
        if (const QDate date = parseDate(text, length); date.isValid()) {
            result.kind = FetchedValue::Date;
            result.integer = date.toJulianDay();
        }
        break;
    case DataSet::ftTime:
        if (const QTime time = parseTime(text, length, 0); time.isValid()) {
            result.kind = FetchedValue::Time;
            result.integer = time.msecsSinceStartOfDay();
        }
        break;
    case DataSet::ftDateTime: {
        const QDate date = parseDate(text, length);
        // The date takes ten characters and its separator one, so the time starts at position 11.
        const QTime time = parseTime(text, length, 11);
        if (date.isValid() && time.isValid()) {
            result.kind = FetchedValue::DateTime;
            // Milliseconds from the start of 1970 by the wall clock, with no time zone applied:
            // "1970-01-02 00:00:01" gives 1 * 86400000 + 1000 = 86401000.
            result.integer = (date.toJulianDay() - kJulianDayOfEpoch) * kMsecsPerDay + time.msecsSinceStartOfDay();
        }
        break;
    }
    default:
        // The length is kept beside the data because a blob may contain zero bytes, so its end
        // cannot be found by looking for one.
        result.kind = type == DataSet::ftBlob ? FetchedValue::Bytes : FetchedValue::Text;
        result.data = text;
        result.length = qsizetype(length);
        break;
    }
    return result;
}

// The program's field definitions of a result.
QList<BufferedResult::Field> fieldsOf(const MYSQL_FIELD *fields, unsigned count)
{
    QList<BufferedResult::Field> result;
    for (unsigned c = 0; c < count; ++c) {
        const MYSQL_FIELD &field = fields[c];
        const DataSet::FieldType type = fieldType(field);
        // A VARCHAR(50) is reported as 200 bytes and becomes 50. Dividing before the cast matters
        // for LONGTEXT, whose 4294967295 bytes would not fit an int.
        const int size = DataSet::isTextType(type) ? int(field.length / kBytesPerChar) : 0;
        result.append({QString::fromUtf8(field.name, field.name_length), type, size});
    }
    return result;
}

}  // namespace

namespace MySqlClient {

bool usable(const QSqlDatabase &database) { return api().complete() && handleOf(database); }

void disableMultiStatements(const QSqlDatabase &database)
{
    const ClientApi &client = api();
    MYSQL *mysql = handleOf(database);
    if (!client.complete() || !mysql)
        throw EDatabaseError(QStringLiteral("La conexión no es una conexión MySQL abierta"));
    if (client.setServerOption(mysql, MYSQL_OPTION_MULTI_STATEMENTS_OFF) != 0)
        raiseServerError(mysql);
}

ConnectionEnds endsOf(const QSqlDatabase &database)
{
    const ClientApi &client = api();
    MYSQL *mysql = handleOf(database);
    if (!client.complete() || !mysql)
        return {};
    // Both values are copied out, so cutConnection() can work from another thread without touching
    // the MYSQL handle.
    return {client.threadId(mysql), int(client.socket(mysql))};
}

void cutConnection(const ConnectionEnds &ends)
{
    // The socket is shut down but not closed: the descriptor stays with the client library, and
    // its number cannot be given to another file while the library still uses it.
    if (ends.socket >= 0)
        ::shutdown(ends.socket, SHUT_RDWR);
}

RowStream::RowStream(const QSqlDatabase &database, const QString &sql)
{
    const ClientApi &client = api();
    mysql_ = handleOf(database);
    if (!client.complete() || !mysql_)
        throw EDatabaseError(QStringLiteral("La conexión no es una conexión MySQL abierta"));
    const QByteArray statement = sql.toUtf8();
    if (client.realQuery(mysql_, statement.constData(), static_cast<unsigned long>(statement.size())) != 0)
        raiseServerError(mysql_);
    result_ = client.useResult(mysql_);
    if (!result_) {
        // The destructor does not run for a constructor that throws, so finish() has to be called
        // here to clear any further results from the connection.
        try {
            // No result and no fields means a statement such as UPDATE, which has already been
            // carried out by now. Fields without a result mean that reading failed.
            if (client.fieldCount(mysql_) == 0)
                throw EDatabaseError(QStringLiteral("La sentencia no devuelve registros"));
            raiseServerError(mysql_);
        } catch (...) {
            finish();
            throw;
        }
    }
    const unsigned count = client.numFields(result_);
    // This array belongs to result_ and is freed with it, so unsignedLarge() may be asked only
    // until next() has returned null.
    raw_ = client.fetchFields(result_);
    fields_ = fieldsOf(raw_, count);
    values_.resize(count);
}

RowStream::~RowStream() { finish(); }

// Frees the result and reads past any further results of the statement, so the connection is ready for
// the next one whatever happened while the rows were read.
void RowStream::finish()
{
    const ClientApi &client = api();
    // Freeing a streamed result also reads off its unread rows, so leaving a large result early
    // can still take time.
    if (result_)
        client.freeResult(result_);
    // Lets finish() run again from the destructor after next() has already called it at the last
    // row.
    result_ = nullptr;
    // nextResult gives 0 while another result follows; -1 (none) or an error ends the loop. A
    // result without rows, such as the closing status of a CALL, stores as null and needs no
    // freeing.
    while (client.moreResults(mysql_) && client.nextResult(mysql_) == 0)
        if (MYSQL_RES *extra = client.storeResult(mysql_))
            client.freeResult(extra);
}

const FetchedValue *RowStream::next()
{
    const ClientApi &client = api();
    if (!result_)
        return nullptr;
    MYSQL_ROW row = client.fetchRow(result_);
    if (!row) {
        // A null row means either the end or a broken connection, and only the error number tells
        // which. After a throw result_ is still set, and the destructor frees it.
        if (client.errorNumber(mysql_) != 0)
            raiseServerError(mysql_);
        finish();
        return nullptr;
    }
    // The lengths belong to the current row, so they are asked for again after each fetch.
    const unsigned long *lengths = client.fetchLengths(result_);
    for (size_t c = 0; c < values_.size(); ++c)
        values_[c] = fetched(raw_[c], fields_[qsizetype(c)].type, row[c], lengths[c]);
    return values_.data();
}

bool RowStream::unsignedLarge(qsizetype column) const
{
    // BIT is left out even when flagged unsigned, so select() stores it as a signed 64-bit value.
    return (raw_[column].flags & UNSIGNED_FLAG) && raw_[column].type != MYSQL_TYPE_BIT;
}

BufferedResult select(const QSqlDatabase &database, const QString &sql)
{
    // If next() throws halfway, this object's destructor still frees the connection for the next
    // statement.
    RowStream rows(database, sql);
    BufferedResult buffer;
    buffer.fields = rows.fields();
    const qsizetype columns = buffer.fields.size();
    // Values are appended row after row into one flat list, so row r, column c stands at r *
    // columns + c.
    while (const FetchedValue *row = rows.next()) {
        for (qsizetype c = 0; c < columns; ++c) {
            // A buffered value keeps the width of its field: int for small integers, unsigned for unsigned large ones.
            const FetchedValue &read = row[c];
            if (read.kind != FetchedValue::Integer)
                buffer.values.append(read.toVariant());
            else if (buffer.fields[c].type != DataSet::ftLargeint)
                buffer.values.append(int(read.integer));
            else if (rows.unsignedLarge(c))
                buffer.values.append(qulonglong(read.integer));
            else
                buffer.values.append(qlonglong(read.integer));
        }
        ++buffer.rowCount;
    }
    return buffer;
}

}  // namespace MySqlClient

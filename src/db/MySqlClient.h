#pragma once
// Reads a MySQL result straight from the client library behind Qt's MySQL driver, on the driver's own
// connection. Values are converted here without any locale or time zone: date-times become zone-free
// wall-clock values exactly as the server sent them, and a large report loads several times faster than
// through QSqlQuery::value().

#include <QSqlDatabase>
#include <QString>

#include <vector>

#include "db/BufferedResult.h"
#include "db/FetchedValue.h"

struct st_mysql;
struct st_mysql_res;
struct st_mysql_field;

namespace MySqlClient {

// Whether the client library can be used for this connection (a Qt MySQL connection whose client library
// exports what is needed). Otherwise callers read through QSqlQuery.
bool usable(const QSqlDatabase &database);

// Switches off several statements per call on the connection: a text can never smuggle a second
// statement behind the one it shows. Throws EDatabaseError when the server refuses.
void disableMultiStatements(const QSqlDatabase &database);

// What another thread needs to end a wait on a connection: the server's id of it (for KILL QUERY) and its
// socket. Zero and -1 when the connection is not an open MySQL one.
struct ConnectionEnds {
    unsigned long serverThreadId = 0;
    int socket = -1;
};
ConnectionEnds endsOf(const QSqlDatabase &database);

// Shuts the connection's socket down in both directions, from any thread: a call blocked on it returns at
// once with a lost-connection error, and the connection is of no further use.
void cutConnection(const ConnectionEnds &ends);

// Runs SQL and reads its whole result. Throws EDatabaseError with the server's message, also when the
// statement returns no result set.
BufferedResult select(const QSqlDatabase &database, const QString &sql);

// A result read row by row straight off the connection: the client library holds one row at a time, so a
// large result is never held twice. Runs the statement on construction (errors as select()); the
// connection takes no other statement until the last row is read or the stream is destroyed.
class RowStream {
public:
    RowStream(const QSqlDatabase &database, const QString &sql);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    const QList<BufferedResult::Field> &fields() const { return fields_; }
    // The next row, one value per field, valid until the next call; null after the last row. Throws
    // EDatabaseError with the connection's message when the connection breaks halfway.
    const FetchedValue *next();
    // Whether a large integer field is unsigned (a buffered value keeps that).
    bool unsignedLarge(qsizetype column) const;

private:
    void finish();

    st_mysql *mysql_ = nullptr;
    st_mysql_res *result_ = nullptr;
    const st_mysql_field *raw_ = nullptr;
    QList<BufferedResult::Field> fields_;
    std::vector<FetchedValue> values_;
};

}  // namespace MySqlClient

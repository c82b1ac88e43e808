#pragma once
// TNVKZQuery: the query class of the whole program. Opening runs the SQL on its connection and buffers the
// whole result (every row fetched once), so the record count is known and navigation is free. A failure
// of opening or executing writes an SQL error file with the query's SQL text and raises the same error.

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

#include "db/BufferedResult.h"
#include "db/DataSet.h"
#include "db/FetchedValue.h"

class MemTable;
class NvkConnection;

class TNVKZQuery : public DataSet {
    Q_OBJECT

public:
    explicit TNVKZQuery(QObject *owner = nullptr);
    ~TNVKZQuery() override;

    NvkConnection *connection() const { return connection_; }
    void setConnection(NvkConnection *connection);

    QString sql() const { return sql_; }
    void setSQL(const QString &text);  // closes the query when the text changes

    // Runs the SQL and buffers its rows; nothing happens when already open. The connection is connected
    // first when it is not. A wait of more than a moment on a MySQL server shows its time and Cancelar (see
    // EsperaServidor). Throws EDatabaseError (after writing the SQL error file).
    void open() override;
    void close() override;
    // Runs the SQL and hands its rows over without keeping them, for loads too large to hold twice: Fields
    // once with the field definitions, then Row for every row with one value per field (valid during the
    // call). On MySQL the rows come straight off the connection, read on a worker thread (Fields and Row
    // run there) while the windows keep painting and a wait of more than a moment shows Estado with the time
    // and Cancelar (see EsperaServidor); other connections read the whole result first, on the calling
    // thread. The query stays closed. Errors as open(), also when the connection breaks halfway;
    // EEsperaCancelada when the user cancelled.
    void stream(const std::function<void(const QList<BufferedResult::Field> &)> &Fields,
                const std::function<void(const FetchedValue *)> &Row, const std::function<QString()> &Estado = {});
    // Runs a statement that returns no rows. Throws EDatabaseError (after writing the SQL error file).
    void execSQL();
    // Rows affected by the last execSQL(), as the driver reports them (-1 when unknown).
    int rowsAffected() const { return rowsAffected_; }

    int recordCount() const override { return result_.rowCount; }
    int fieldCount() const override { return result_.fields.size(); }
    QString fieldName(int column) const override;
    FieldType fieldType(int column) const override;
    int fieldSize(int column) const override;
    QVariant value(int row, int column) const override;
    using DataSet::value;

    // Copies the current row into the current row of Destino (in insert or edit state): every field of the
    // query that Destino has under the same name (case-insensitive), except the one named Excluido. Text
    // fields of Destino get the value as text; other fields get it unchanged, nulls included.
    void CopiaRegistro(MemTable &Destino, const QString &Excluido = QString()) const;
    // The same copy in two steps for loops over many rows: the destination field of every query field
    // (-1 to skip) is worked out once, then each row is copied through it.
    QList<int> destinationFields(const MemTable &Destino, const QString &Excluido = QString()) const;
    void copyRow(MemTable &Destino, const QList<int> &destination) const;

private:
    void requireConnection() const;
    BufferedResult readThroughQt() const;

    QPointer<NvkConnection> connection_;
    QString sql_;
    BufferedResult result_;
    int rowsAffected_ = -1;
};

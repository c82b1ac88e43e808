#pragma once
// TItemQuery: the record an editor works on. Opening runs its SELECT and keeps the rows in memory, typed as
// the query gave them; the editor appends or edits one row and saves it, which writes it to its table:
// an INSERT of the fields that hold a value (a generated key is read back into the key field) or an
// UPDATE of the fields that changed, located by the key the row was read with. Values reach the
// statements as literals quoted for the connection's server; field names as quoted identifiers.

#include <QList>
#include <QPointer>
#include <QVariant>

#include "db/MemTable.h"

class NvkConnection;

class TItemQuery : public MemTable {
    Q_OBJECT

public:
    explicit TItemQuery(QObject *owner = nullptr);
    ~TItemQuery() override;

    NvkConnection *connection() const;
    void setConnection(NvkConnection *connection);
    QString sql() const { return sql_; }
    void setSQL(const QString &text);  // closes the query when the text changes
    // The table that saving writes to, and its key field.
    QString tableName() const { return tableName_; }
    void setTableName(const QString &value) { tableName_ = value; }
    QString keyField() const { return keyField_; }
    void setKeyField(const QString &value) { keyField_ = value; }

    // Runs the SELECT on the connection (connected first when needed) and holds its fields and rows.
    // Nothing happens when already open. Errors of the query reach the caller (after the SQL error file).
    void open() override;

    // Writes the pending insert or edit to the table and keeps it, then signals afterPost. When the
    // statement fails the row stays in insert or edit state and the error reaches the caller.
    void save();

    // The statement save() would run for the current row; empty when nothing is to be written.
    QString saveStatement() const;

Q_SIGNALS:
    void afterPost();

private:
    QString identifier(const QString &name) const;
    QString literal(const QVariant &value) const;
    QVariant generatedKey(qint64 reported) const;

    QPointer<NvkConnection> connection_;
    QString sql_;
    QString tableName_;
    QString keyField_ = QStringLiteral("ID");
    QList<QList<QVariant>> stored_;  // each row as the table holds it (as read or as last saved)
};

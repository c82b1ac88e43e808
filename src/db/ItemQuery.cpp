/*
 * Loads the rows of a SELECT into the memory table and writes an edited row back as one SQL
 * statement. Opening copies each row twice: into the dataset, where the editor changes it, and
 * into stored_, at the same index. Saving compares the two copies to build the statement, runs it,
 * posts the row and then refreshes its copy in stored_. That index match must hold, since recNo()
 * is used to look up both.
 */
#include "db/ItemQuery.h"

#include "core/NvkStrings.h"
#include "db/NvkDBUtils.h"
#include "db/SqlLiteral.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QScopeGuard>

TItemQuery::TItemQuery(QObject *owner) : MemTable(owner) {}

TItemQuery::~TItemQuery() = default;

NvkConnection *TItemQuery::connection() const { return connection_; }

void TItemQuery::setConnection(NvkConnection *connection)
{
    if (connection == connection_)
        return;
    // The loaded rows came from the old connection, so they are dropped before it changes; setting
    // the same connection again keeps them.
    close();
    connection_ = connection;
}

void TItemQuery::setSQL(const QString &text)
{
    if (text == sql_)
        return;
    close();
    sql_ = text;
}

void TItemQuery::open()
{
    if (isActive())
        return;
    if (!connection_)
        throw EDatabaseError(QStringLiteral("El query %1 no tiene conexión").arg(objectName()));
    // The query runs before anything is cleared, so an error thrown here leaves the previous
    // fields and stored_ untouched.
    std::unique_ptr<TNVKZQuery> query = AbreQry(connection_, sql_);
    clearFields();
    for (int i = 0; i < query->fieldCount(); ++i)
        addField(query->fieldName(i), query->fieldType(i), query->fieldSize(i));
    stored_.clear();
    beginUpdate();
    // Ends the update also when copying a row throws.
    const auto resume = qScopeGuard([this] { endUpdate(); });
    MemTable::open();
    const QList<int> destination = query->destinationFields(*this);
    for (query->first(); !query->eof(); query->next()) {
        append();
        query->copyRow(*this, destination);
        post();
        // Read back after post(), so stored_ holds the values as the dataset gives them and an
        // untouched field later compares equal.
        QList<QVariant> row;
        for (int c = 0; c < fieldCount(); ++c)
            row.append(value(recNo(), c));
        stored_.append(row);
    }
    first();
}

QString TItemQuery::identifier(const QString &name) const
{
    if (connection_ && connection_->isMySql())
        return IdentificadorMySQL(name);
    QString quoted = name;
    // A quote inside the name is doubled: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TItemQuery::literal(const QVariant &value) const
{
    // Checked before the type, so a null number or date becomes NULL and not a zero or an empty
    // text.
    if (value.isNull())
        return QStringLiteral("NULL");
    const auto text = [this](const QString &t) { return LiteralFor(connection_, t); };
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QString::number(value.toULongLong());
    case QMetaType::Float:
    // 17 significant digits bring back the same double when read: 0.1 is written as
    // 0.10000000000000001.
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: return FechaSQL(value.toDate());
    case QMetaType::QDateTime: return FechaHoraSQL(value.toDateTime());
    case QMetaType::QTime: return text(value.toTime().toString(QStringLiteral("HH:mm:ss")));
    // Written in hexadecimal, so zero bytes and quotes need no escaping: the bytes 41 00 give
    // X'4100'.
    case QMetaType::QByteArray: return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex()) + "'";
    default: return text(value.toString());
    }
}

QString TItemQuery::saveStatement() const
{
    const int row = recNo();
    if (state() == dsInsert) {
        QStringList names;
        QStringList values;
        for (int c = 0; c < fieldCount(); ++c) {
            const QVariant current = value(row, c);
            if (current.isNull())
                continue;  // the table's default applies
            names.append(identifier(fieldName(c)));
            values.append(literal(current));
        }
        if (names.isEmpty())
            return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tableName_);
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(tableName_, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }
    if (state() != dsEdit || row < 0 || row >= stored_.size())
        return QString();
    const QList<QVariant> &before = stored_[row];
    QStringList assignments;
    for (int c = 0; c < fieldCount(); ++c) {
        const QVariant current = value(row, c);
        // Nullness is compared on its own because a null text and an empty one can compare equal,
        // and that change would be lost.
        if (current.isNull() == before[c].isNull() && current == before[c])
            continue;
        assignments.append(identifier(fieldName(c)) + QStringLiteral(" = ") + literal(current));
    }
    if (assignments.isEmpty())
        return QString();
    const int key = fieldIndex(keyField_);
    // The key comes from the stored copy, so an edited key still finds its row: changing 5 to 7
    // sets 7 where the key is 5.
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
        .arg(tableName_, assignments.join(QStringLiteral(", ")), identifier(fieldName(key)), literal(before[key]));
}

// The key the server generated for the last INSERT: MySQL reports it with the statement; SQLite keeps it
// per connection.
QVariant TItemQuery::generatedKey(qint64 reported) const
{
    if (connection_->isMySql())
        return reported;
    std::unique_ptr<TNVKZQuery> query = AbreQry(connection_, QStringLiteral("SELECT last_insert_rowid()"));
    return query->fieldValue(0);
}

void TItemQuery::save()
{
    if (state() != dsInsert && state() != dsEdit)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (!connection_)
        throw EDatabaseError(QStringLiteral("El query %1 no tiene conexión").arg(objectName()));
    const QString statement = saveStatement();
    const bool inserting = state() == dsInsert;
    // An edit that changed nothing skips the server but is still posted and signalled.
    if (!statement.isEmpty()) {
        const qint64 reported = EjecutaSQL(connection_, statement);
        const int key = findField(keyField_);
        // Only a key left null is filled in; one the editor gave is kept. It is set before post()
        // so that it is posted with the row.
        if (inserting && key >= 0 && value(recNo(), key).isNull())
            setValue(key, generatedKey(reported));
    }
    const int row = recNo();
    post();
    // Read after the key is filled in, so the next edit of this row finds it by its generated key.
    QList<QVariant> values;
    for (int c = 0; c < fieldCount(); ++c)
        values.append(value(row, c));
    // With three stored rows, saving row 2 replaces its copy, while a new row 3 is appended.
    if (row < stored_.size())
        stored_[row] = values;
    else
        stored_.append(values);
    Q_EMIT afterPost();
}

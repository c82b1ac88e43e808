/*
 * Runs an editable table on top of one column object per field, with the definitions and the
 * columns sharing the same index and each column holding as many rows as the table counts. Edits
 * are written straight into the columns: posting only forgets the saved old values, while
 * cancelling writes them back or removes the inserted row. Changes to rows that listeners must
 * follow are wrapped in a notice before and one after, with the data changed in between. Rows can
 * also be loaded in bulk, one at a time without notices or by taking over another table's columns.
 */
#include "db/MemTable.h"

#include "platform/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <numeric>

namespace {

QMetaType storageType(DataSet::FieldType type)
{
    switch (type) {
    case DataSet::ftString:
    case DataSet::ftWideString:
    case DataSet::ftMemo:
    case DataSet::ftWideMemo:
    case DataSet::ftGuid: return QMetaType::fromType<QString>();
    case DataSet::ftSmallint:
    case DataSet::ftInteger: return QMetaType::fromType<int>();
    case DataSet::ftLargeint: return QMetaType::fromType<qlonglong>();
    case DataSet::ftFloat:
    case DataSet::ftBCD: return QMetaType::fromType<double>();
    case DataSet::ftBoolean: return QMetaType::fromType<bool>();
    case DataSet::ftDate: return QMetaType::fromType<QDate>();
    case DataSet::ftTime: return QMetaType::fromType<QTime>();
    case DataSet::ftDateTime: return QMetaType::fromType<QDateTime>();
    case DataSet::ftBlob: return QMetaType::fromType<QByteArray>();
    case DataSet::ftUnknown: break;
    }
    // An invalid type means that the field takes values as they come; convert() leaves them alone.
    return QMetaType();
}

}  // namespace

MemTable::MemTable(QObject *owner) : DataSet(owner) {}

MemTable::~MemTable() = default;

// The text in what completes the sentence "Cannot ... on an open dataset", so it must be a verb
// phrase.
void MemTable::requireClosed(const char *what) const
{
    if (isActive())
        throw EDatabaseError(QStringLiteral("%1: Cannot %2 on an open dataset").arg(objectName(), QLatin1String(what)));
}

void MemTable::requireCurrentRow() const
{
    // Covers the empty table as well as a cursor that stands on no row.
    if (recNo() < 0 || recNo() >= rowCount_)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
}

void MemTable::addField(const QString &name, FieldType type, int size)
{
    // Closing drops the rows, so a new column, which starts with none, is in step with the others.
    requireClosed("change the fields");
    if (findField(name) >= 0)
        throw EDatabaseError(QStringLiteral("%1: Duplicate field name '%2'").arg(objectName(), name));
    notifyAboutToReset();
    // Only text fields keep a size, and a negative one becomes 0, no limit. The column is built
    // from this adjusted size, so both apply the same limit.
    fields_.append({name, type, isTextType(type) ? qMax(0, size) : 0});
    columns_.emplace_back(type, fields_.constLast().size);
    notifyReset();
}

void MemTable::clearFields()
{
    requireClosed("change the fields");
    notifyAboutToReset();
    fields_.clear();
    columns_.clear();
    notifyReset();
}

void MemTable::open()
{
    if (isActive())
        return;
    notifyAboutToReset();
    setState(dsBrowse);
    resetCursor();
    notifyReset();
}

void MemTable::close()
{
    if (!isActive())
        return;
    notifyAboutToReset();
    // A pending insert or edit goes with the rows, without being posted.
    removeAllRows();
    setState(dsInactive);
    resetCursor();
    notifyReset();
}

// For a column out of range this gives the name of a default definition, an empty string.
QString MemTable::fieldName(int column) const { return fields_.value(column).name; }

DataSet::FieldType MemTable::fieldType(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_[column].type : ftUnknown;
}

int MemTable::fieldSize(int column) const { return fields_.value(column).size; }

QVariant MemTable::value(int row, int column) const
{
    if (row < 0 || row >= rowCount_ || column < 0 || column >= fields_.size())
        return QVariant();
    return columns_[size_t(column)].value(row);
}

bool MemTable::beginsWith(int row, int column, const QString &Prefix) const
{
    if (row < 0 || row >= rowCount_ || column < 0 || column >= fields_.size())
        return false;
    return columns_[size_t(column)].beginsWith(row, Prefix);
}

// Gives no notice itself: append() wraps it in one, and appendFetched() leaves it out on purpose.
// Each column must grow, or the row numbers would stop matching.
void MemTable::appendEmptyRow()
{
    for (MemColumn &column : columns_)
        column.appendNull();
    ++rowCount_;
}

void MemTable::removeRow(int row)
{
    for (MemColumn &column : columns_)
        column.removeAt(row);
    --rowCount_;
}

void MemTable::removeAllRows()
{
    for (MemColumn &column : columns_)
        column.clear();
    rowCount_ = 0;
    editBackup_.clear();
}

void MemTable::append()
{
    if (!isActive())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (state() != dsBrowse)
        post();
    const int row = rowCount_;
    notifyAboutToInsert(row, row);
    appendEmptyRow();
    notifyInserted(row, row);
    // The cursor must reach the new row, because setValue(), post() and cancel() all work on
    // recNo().
    setRecNo(row);
    setState(dsInsert);
}

void MemTable::edit()
{
    // A second call changes nothing, so the values saved since the first edit() survive for
    // cancel().
    if (state() == dsEdit || state() == dsInsert)
        return;
    if (!isActive())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    requireCurrentRow();
    editBackup_.clear();
    setState(dsEdit);
}

void MemTable::post()
{
    if (state() != dsEdit && state() != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    // The new values are already in the columns, so posting has nothing to write; from here on
    // cancel() can no longer bring the old ones back.
    editBackup_.clear();
    setState(dsBrowse);
    notifyRowChanged(recNo());
}

void MemTable::cancel()
{
    if (state() == dsInsert) {
        const int row = recNo();
        notifyAboutToRemove(row, row);
        removeRow(row);
        notifyRemoved(row, row);
        setState(dsBrowse);
        // append() places the inserted row last, so the row before it becomes current: with 3 rows
        // the insert is row 3 and the cursor returns to 2. In a table that was empty this gives
        // -1.
        setRecNo(row - 1);
    } else if (state() == dsEdit) {
        // The saved values came from the column itself and need no conversion. The const view
        // keeps the loop from detaching the list.
        for (const auto &[column, value] : std::as_const(editBackup_))
            columns_[size_t(column)].set(recNo(), value);
        editBackup_.clear();
        setState(dsBrowse);
        notifyRowChanged(recNo());
    }
}

// Brings a value to the type of its field: nulls stay null, text is cut at the field's size.
void MemTable::convert(int column, QVariant &value) const
{
    if (value.isNull()) {
        // A null that still carries a type is replaced by a plain invalid QVariant, so nulls look
        // alike from here on.
        if (value.isValid())
            value = QVariant();
        return;
    }
    const FieldDef &field = fields_[column];
    if (isTextType(field.type)) {
        // The common case, a string that fits, is measured in place and leaves without a copy.
        if (value.metaType() == QMetaType::fromType<QString>()) {
            const qsizetype length = static_cast<const QString *>(value.constData())->size();
            if (field.size == 0 || length <= field.size)
                return;
        }
        // Other types are turned into text and then cut: the number 12345 in a field of size 3
        // becomes "123".
        QString text = value.toString();
        if (field.size > 0 && text.size() > field.size)
            text.truncate(field.size);
        value = text;
        return;
    }
    const QMetaType target = storageType(field.type);
    if (!target.isValid() || value.metaType() == target)
        return;
    // Kept for the message, since a failed convert() leaves nothing of the value to show.
    const QVariant original = value;
    if (!value.convert(target))
        throw EConvertError(
            QStringLiteral("'%1' is not a valid value for field '%2'").arg(original.toString(), field.name));
}

void MemTable::requireEditing(int column) const
{
    if (state() != dsEdit && state() != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (column < 0 || column >= fields_.size())
        throw EDatabaseError(QStringLiteral("%1: Field index %2 out of range").arg(objectName()).arg(column));
}

// Makes the copy that the other overload is free to convert in place, so the caller's value stays
// untouched.
void MemTable::setValue(int column, const QVariant &value) { setValue(column, QVariant(value)); }

void MemTable::setValue(int column, QVariant &&value)
{
    requireEditing(column);
    // Converting comes before the backup and the write, so a value that cannot be converted leaves
    // the row as it was.
    convert(column, value);
    MemColumn &target = columns_[size_t(column)];
    const int row = recNo();
    // Only the first change of a field is saved: going from 5 to 7 to 9 keeps 5, which cancel()
    // restores. An insert needs no backup, as cancelling removes the whole row.
    if (state() == dsEdit && std::none_of(editBackup_.cbegin(), editBackup_.cend(), [column](const auto &saved) {
            return saved.first == column;
        }))
        editBackup_.append({column, target.value(row)});
    target.set(row, value);
}

void MemTable::setValue(const QString &name, const QVariant &value) { setValue(fieldIndex(name), value); }

void MemTable::deleteRecord()
{
    if (state() == dsInsert) {
        cancel();
        return;
    }
    requireCurrentRow();
    const int row = recNo();
    editBackup_.clear();
    setState(dsBrowse);
    notifyAboutToRemove(row, row);
    removeRow(row);
    notifyRemoved(row, row);
    // The row number is kept, so the row that followed the deleted one, if there was one, becomes
    // current.
    setRecNo(row);
}

void MemTable::clear()
{
    if (!isActive())
        return;
    notifyAboutToReset();
    removeAllRows();
    setState(dsBrowse);
    resetCursor();
    notifyReset();
}

void MemTable::sortBy(const QString &FieldNames)
{
    // The names become column numbers before anything is posted or moved; "City; Name" works
    // because each part is trimmed.
    QList<int> keys;
    for (const QString &name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.append(fieldIndex(name.trimmed()));
    if (state() != dsBrowse && isActive())
        post();
    notifyAboutToReset();
    // Row numbers are sorted instead of rows, and each column is then rearranged once by the same
    // list. Rows (B,1), (A,2), (A,1) give the order 1, 2, 0 on the first field and 2, 1, 0 on
    // both.
    std::vector<qsizetype> order(static_cast<size_t>(rowCount_));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [this, &keys](qsizetype a, qsizetype b) {
        for (int key : keys) {
            // The first key that tells the rows apart decides; when none does, the stable sort
            // keeps their order.
            if (const int comparison = columns_[size_t(key)].compare(a, b))
                return comparison < 0;
        }
        return false;
    });
    for (MemColumn &column : columns_)
        column.reorder(order);
    resetCursor();
    notifyReset();
}

void MemTable::appendFetched(const FetchedValue *Values, const QList<int> &Destination)
{
    if (state() != dsBrowse)
        throw EDatabaseError(QStringLiteral("%1: Cannot load rows while a row is edited").arg(objectName()));
    // The row starts as nulls, so a field that Destination does not name stays null.
    appendEmptyRow();
    const int row = rowCount_ - 1;
    try {
        for (qsizetype i = 0; i < Destination.size(); ++i) {
            const int column = Destination[i];
            // Most work ends here when the value already fits its column; only a refused one pays
            // for a QVariant and a conversion.
            if (column < 0 || columns_[size_t(column)].setFetched(row, Values[i]))
                continue;
            QVariant value = Values[i].toVariant();
            convert(column, value);
            columns_[size_t(column)].set(row, value);
        }
    } catch (...) {
        // Takes the half-filled row out of each column again, so a failure leaves the row count as
        // it was.
        removeRow(row);
        throw;
    }
}

void MemTable::appendRowsOf(MemTable &Source)
{
    // Types and sizes must agree position by position; names are not compared.
    const bool sameFields =
        Source.fields_.size() == fields_.size()
        && std::equal(fields_.cbegin(), fields_.cend(), Source.fields_.cbegin(),
                      [](const FieldDef &a, const FieldDef &b) { return a.type == b.type && a.size == b.size; });
    if (!sameFields)
        throw EDatabaseError(
            QStringLiteral("%1: The rows of %2 have other fields").arg(objectName(), Source.objectName()));
    if (!isActive())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (state() != dsBrowse)
        post();
    const int first = rowCount_;
    const int added = Source.rowCount_;
    // Returns before Source is closed, so an empty Source stays open if it was.
    if (added == 0)
        return;
    notifyAboutToInsert(first, first + added - 1);
    for (size_t c = 0; c < columns_.size(); ++c)
        columns_[c].appendRowsOf(Source.columns_[c]);
    rowCount_ += added;
    // The columns of Source were emptied by the move, so its count must follow before close()
    // announces the reset to its listeners.
    Source.rowCount_ = 0;
    notifyInserted(first, first + added - 1);
    Source.close();
}

#include "db/MemTable.h"

#include "platform/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>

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
    return QMetaType();
}

// Ascending order with nulls first; values that do not compare fall back to their text.
bool lessThan(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Unordered)
        return a.toString() < b.toString();
    return order == QPartialOrdering::Less;
}

}  // namespace

MemTable::MemTable(QObject *owner) : DataSet(owner) {}

MemTable::~MemTable() = default;

void MemTable::requireClosed(const char *what) const
{
    if (isActive())
        throw EDatabaseError(QStringLiteral("%1: Cannot %2 on an open dataset").arg(objectName(), QLatin1String(what)));
}

void MemTable::requireCurrentRow() const
{
    if (recNo() < 0 || recNo() >= rows_.size())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(objectName()));
}

void MemTable::addField(const QString &name, FieldType type, int size)
{
    requireClosed("change the fields");
    if (findField(name) >= 0)
        throw EDatabaseError(QStringLiteral("%1: Duplicate field name '%2'").arg(objectName(), name));
    notifyAboutToReset();
    fields_.append({name, type, isTextType(type) ? qMax(0, size) : 0});
    notifyReset();
}

void MemTable::clearFields()
{
    requireClosed("change the fields");
    notifyAboutToReset();
    fields_.clear();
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
    rows_.clear();
    editBackup_.clear();
    setState(dsInactive);
    resetCursor();
    notifyReset();
}

QString MemTable::fieldName(int column) const { return fields_.value(column).name; }

DataSet::FieldType MemTable::fieldType(int column) const
{
    return column >= 0 && column < fields_.size() ? fields_[column].type : ftUnknown;
}

int MemTable::fieldSize(int column) const { return fields_.value(column).size; }

QVariant MemTable::value(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= fields_.size())
        return QVariant();
    return rows_[row][column];
}

void MemTable::append()
{
    if (!isActive())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    if (state() != dsBrowse)
        post();
    const int row = rows_.size();
    notifyAboutToInsert(row, row);
    rows_.append(Row(fields_.size()));
    notifyInserted(row, row);
    setRecNo(row);
    setState(dsInsert);
}

void MemTable::edit()
{
    if (state() == dsEdit || state() == dsInsert)
        return;
    if (!isActive())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(objectName()));
    requireCurrentRow();
    editBackup_ = rows_[recNo()];
    setState(dsEdit);
}

void MemTable::post()
{
    if (state() != dsEdit && state() != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    editBackup_.clear();
    setState(dsBrowse);
    notifyRowChanged(recNo());
}

void MemTable::cancel()
{
    if (state() == dsInsert) {
        const int row = recNo();
        notifyAboutToRemove(row, row);
        rows_.removeAt(row);
        notifyRemoved(row, row);
        setState(dsBrowse);
        setRecNo(row - 1);
    } else if (state() == dsEdit) {
        rows_[recNo()] = editBackup_;
        editBackup_.clear();
        setState(dsBrowse);
        notifyRowChanged(recNo());
    }
}

// Brings a value to the type of its field: nulls stay null, text is cut at the field's size.
void MemTable::convert(int column, QVariant &value) const
{
    if (value.isNull()) {
        if (value.isValid())
            value = QVariant();
        return;
    }
    const FieldDef &field = fields_[column];
    if (isTextType(field.type)) {
        if (value.metaType() == QMetaType::fromType<QString>()) {
            const qsizetype length = static_cast<const QString *>(value.constData())->size();
            if (field.size == 0 || length <= field.size)
                return;
        }
        QString text = value.toString();
        if (field.size > 0 && text.size() > field.size)
            text.truncate(field.size);
        value = text;
        return;
    }
    const QMetaType target = storageType(field.type);
    if (!target.isValid() || value.metaType() == target)
        return;
    const QVariant original = value;
    if (!value.convert(target))
        throw EConvertError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(original.toString(), field.name));
}

QVariant &MemTable::slot(int column)
{
    if (state() != dsEdit && state() != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (column < 0 || column >= fields_.size())
        throw EDatabaseError(QStringLiteral("%1: Field index %2 out of range").arg(objectName()).arg(column));
    return rows_[recNo()][column];
}

void MemTable::setValue(int column, const QVariant &value) { setValue(column, QVariant(value)); }

void MemTable::setValue(int column, QVariant &&value)
{
    QVariant &target = slot(column);
    convert(column, value);
    target = std::move(value);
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
    rows_.removeAt(row);
    notifyRemoved(row, row);
    setRecNo(row);
}

void MemTable::clear()
{
    if (!isActive())
        return;
    notifyAboutToReset();
    rows_.clear();
    editBackup_.clear();
    setState(dsBrowse);
    resetCursor();
    notifyReset();
}

void MemTable::sortBy(const QString &FieldNames)
{
    QList<int> keys;
    for (const QString &name : FieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.append(fieldIndex(name.trimmed()));
    if (state() != dsBrowse && isActive())
        post();
    notifyAboutToReset();
    std::stable_sort(rows_.begin(), rows_.end(), [&keys](const Row &a, const Row &b) {
        for (int key : keys) {
            if (lessThan(a[key], b[key]))
                return true;
            if (lessThan(b[key], a[key]))
                return false;
        }
        return false;
    });
    resetCursor();
    notifyReset();
}

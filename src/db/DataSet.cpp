/*
 * Keeps the current row, the eof/bof flags and the change notifications on top of the row and
 * field access that derived classes supply. Navigation goes through moveTo, which clamps the row
 * and announces a change of it, while first, next, prior, last and setRecNo settle the flags
 * themselves. Derived classes wrap their changes in the notify pairs, which stay silent while
 * updateDepth_ is above zero; the outermost endUpdate then makes up for them with one reset.
 */
#include "db/DataSet.h"

#include "platform/Errors.h"

DataSet::DataSet(QObject *owner) : QObject(owner) {}

DataSet::~DataSet() = default;

void DataSet::first()
{
    moveTo(recordCount() > 0 ? 0 : -1);
    bof_ = true;
    eof_ = recordCount() == 0;
}

void DataSet::next()
{
    // On the last row only eof_ changes: with 3 rows, next() on row 2 stays on row 2. A loop of
    // first(), !eof() and next() therefore visits each row once and ends, and does not start on an
    // empty set.
    if (recNo_ + 1 < recordCount()) {
        moveTo(recNo_ + 1);
        bof_ = false;
        eof_ = false;
    } else {
        eof_ = true;
    }
}

void DataSet::prior()
{
    if (recNo_ > 0) {
        moveTo(recNo_ - 1);
        bof_ = false;
        eof_ = false;
    } else {
        bof_ = true;
    }
}

void DataSet::last()
{
    moveTo(recordCount() - 1);
    eof_ = true;
    bof_ = recordCount() == 0;
}

void DataSet::setRecNo(int row)
{
    moveTo(row);
    // eof_ stays false even on the last row, so a loop started from here still handles the row it
    // was placed on.
    bof_ = recNo_ <= 0;
    eof_ = recordCount() == 0;
}

int DataSet::findField(const QString &name) const
{
    const int count = fieldCount();
    // When several fields share a name, as in a join, the first one wins.
    for (int i = 0; i < count; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::fieldIndex(const QString &name) const
{
    const int column = findField(name);
    if (column < 0)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return column;
}

// The name is resolved before the row is looked at, so an unknown name raises even when there is
// no current row.
QVariant DataSet::value(const QString &name) const { return fieldValue(fieldIndex(name)); }

QVariant DataSet::fieldValue(int column) const
{
    if (recNo_ < 0 || recNo_ >= recordCount() || column < 0 || column >= fieldCount())
        return QVariant();
    return value(recNo_, column);
}

void DataSet::beginUpdate()
{
    // Only the outermost call announces the reset; nested calls just raise the depth.
    if (updateDepth_++ == 0)
        Q_EMIT aboutToBeReset();
}

void DataSet::endUpdate()
{
    // An endUpdate without its beginUpdate is ignored, which keeps the depth from going negative.
    if (updateDepth_ == 0)
        return;
    // The depth is already back to zero when the signals go out, so slots see updatesSuspended()
    // as false. The row is announced even if it did not move, because moveTo was silent in the
    // meantime.
    if (--updateDepth_ == 0) {
        Q_EMIT wasReset();
        Q_EMIT currentRowChanged(recNo_);
    }
}

QString DataSet::fieldTypeName(FieldType type)
{
    switch (type) {
    case ftString: return QStringLiteral("ftString");
    case ftWideString: return QStringLiteral("ftWideString");
    case ftMemo: return QStringLiteral("ftMemo");
    case ftWideMemo: return QStringLiteral("ftWideMemo");
    case ftGuid: return QStringLiteral("ftGuid");
    case ftSmallint: return QStringLiteral("ftSmallint");
    case ftInteger: return QStringLiteral("ftInteger");
    case ftLargeint: return QStringLiteral("ftLargeint");
    case ftFloat: return QStringLiteral("ftFloat");
    case ftBCD: return QStringLiteral("ftBCD");
    case ftBoolean: return QStringLiteral("ftBoolean");
    case ftDate: return QStringLiteral("ftDate");
    case ftTime: return QStringLiteral("ftTime");
    case ftDateTime: return QStringLiteral("ftDateTime");
    case ftBlob: return QStringLiteral("ftBlob");
    case ftUnknown: break;
    }
    return QStringLiteral("ftUnknown");
}

bool DataSet::isTextType(FieldType type)
{
    return type == ftString || type == ftWideString || type == ftMemo || type == ftWideMemo || type == ftGuid;
}

void DataSet::setState(State state)
{
    // Setting the same state again emits nothing. State changes are announced even while updates
    // are suspended.
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

void DataSet::moveTo(int row)
{
    const int count = recordCount();
    // With 5 rows, 9 becomes 4 and -1 becomes 0; the result is -1 only when the set is empty.
    const int target = count == 0 ? -1 : qBound(0, row, count - 1);
    if (target == recNo_)
        return;
    recNo_ = target;
    if (!updatesSuspended())
        Q_EMIT currentRowChanged(recNo_);
}

void DataSet::resetCursor()
{
    // Forgetting the row first makes moveTo see a change, so currentRowChanged goes out even when
    // the cursor was already on row 0.
    recNo_ = -1;
    first();
}

void DataSet::notifyAboutToReset()
{
    // This and notifyReset form a pair, as do the insert and remove ones below. A suspension must
    // enclose both halves, or views would receive one without the other.
    if (!updatesSuspended())
        Q_EMIT aboutToBeReset();
}

void DataSet::notifyReset()
{
    if (!updatesSuspended())
        Q_EMIT wasReset();
}

void DataSet::notifyAboutToInsert(int first, int last)
{
    if (!updatesSuspended())
        Q_EMIT rowsAboutToBeInserted(first, last);
}

void DataSet::notifyInserted(int first, int last)
{
    if (!updatesSuspended())
        Q_EMIT rowsInserted(first, last);
}

void DataSet::notifyAboutToRemove(int first, int last)
{
    if (!updatesSuspended())
        Q_EMIT rowsAboutToBeRemoved(first, last);
}

void DataSet::notifyRemoved(int first, int last)
{
    if (!updatesSuspended())
        Q_EMIT rowsRemoved(first, last);
}

void DataSet::notifyRowChanged(int row)
{
    if (!updatesSuspended())
        Q_EMIT rowChanged(row);
}

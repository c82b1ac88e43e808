/*
 * Keeps one column of values as lists that run in step by row: a null bit, and either a QVariant
 * or a 64-bit cell whose meaning follows from the storage kind chosen at construction. For text
 * and bytes the cell is an offset into one shared buffer, so a write appends there and the
 * replaced bytes stay behind as waste, measured against a running count of live bytes. A cell is
 * written by marking the row null first, which settles the account of its old value, then filling
 * it and dropping the null bit. A row must have been appended before it can be set.
 */
#include "db/MemColumn.h"

#include "platform/AppContext.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <bit>
#include <limits>
#include <string_view>

namespace {

// An invalid (not null) date-time or time keeps its own mark; an invalid date already has one (its Julian day).
constexpr qint64 kInvalidMoment = std::numeric_limits<qint64>::min();
// Old text is compacted away only past this much, so small edits never move the buffer.
constexpr qsizetype kTolerableWaste = 1 << 20;

// Uses only the less-than operator, since subtracting two distant 64-bit cells could overflow.
// With bools, false sorts before true.
template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The ordering of values of unknown type: nulls first, then by value, by text when they do not compare.
int compareVariants(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return threeWay(!a.isNull(), !b.isNull());
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Unordered)
        return a.toString().compare(b.toString());
    return order == QPartialOrdering::Less ? -1 : (order == QPartialOrdering::Greater ? 1 : 0);
}

// Gives milliseconds since the epoch in the form value() rebuilds as a UTC date-time: one second
// past midnight on 1 January 1970, in UTC, gives 1000.
qint64 momentCell(const QDateTime &moment)
{
    if (!moment.isValid())
        return kInvalidMoment;
    // The wall-clock value counts, whatever zone a caller's value carries.
    if (moment.timeSpec() == Qt::UTC)
        return moment.toMSecsSinceEpoch();
    return AppContext::wallClock(moment.date(), moment.time()).toMSecsSinceEpoch();
}

}  // namespace

MemColumn::MemColumn(DataSet::FieldType type, int size) : size_(size)
{
    switch (type) {
    case DataSet::ftSmallint:
    case DataSet::ftInteger: storage_ = Storage::Integer; break;
    case DataSet::ftLargeint: storage_ = Storage::LargeInteger; break;
    case DataSet::ftBoolean: storage_ = Storage::Boolean; break;
    case DataSet::ftFloat:
    case DataSet::ftBCD: storage_ = Storage::Real; break;
    case DataSet::ftDate: storage_ = Storage::Date; break;
    case DataSet::ftTime: storage_ = Storage::Time; break;
    case DataSet::ftDateTime: storage_ = Storage::DateTime; break;
    case DataSet::ftBlob: storage_ = Storage::Bytes; break;
    case DataSet::ftUnknown: storage_ = Storage::Variant; break;
    // Whatever is not listed above is held as text, so a new field type that needs another storage
    // must get its own case here.
    default: storage_ = Storage::Text; break;
    }
}

void MemColumn::appendNull()
{
    // nulls_ grows for each storage kind because rowCount() counts it. The other lists grow only
    // where they are used, and by exactly one, since a row number indexes them all.
    nulls_.push_back(true);
    if (storage_ == Storage::Variant) {
        variants_.append(QVariant());
        return;
    }
    cells_.append(0);
    if (storage_ == Storage::Text || storage_ == Storage::Bytes)
        lengths_.append(0);
}

void MemColumn::removeAt(qsizetype row)
{
    // Must come before the erasures: it takes the row's length off liveBytes_ while the length and
    // null bit are still there. The bytes themselves stay in arena_ until a later setBytes()
    // compacts it.
    setNull(row);
    nulls_.erase(nulls_.begin() + row);
    if (storage_ == Storage::Variant) {
        variants_.removeAt(row);
        return;
    }
    cells_.removeAt(row);
    if (storage_ == Storage::Text || storage_ == Storage::Bytes)
        lengths_.removeAt(row);
}

void MemColumn::clear()
{
    cells_ = {};
    lengths_ = {};
    arena_ = {};
    // Goes back to zero together with arena_, as the waste is the difference of the two. storage_
    // and size_ stay, so the column can be filled again with the same type.
    liveBytes_ = 0;
    nulls_ = {};
    variants_ = {};
}

// The view points into arena_ and holds only until the buffer next changes. The row must not be
// null: setNull() leaves the old length in lengths_, so a null row would show bytes that are not
// its own.
QByteArrayView MemColumn::bytesAt(qsizetype row) const
{
    return QByteArrayView(arena_.constData() + cells_[row], lengths_[row]);
}

bool MemColumn::beginsWith(qsizetype row, const QString &Prefix) const
{
    // A null has no text, so it matches no prefix that has characters in it.
    if (storage_ != Storage::Text || isNull(row))
        return value(row).toString().startsWith(Prefix, Qt::CaseInsensitive);
    const QByteArrayView text = bytesAt(row);
    const qsizetype length = Prefix.size();
    // ASCII on both sides, the usual case, is compared byte by byte; anything else decodes only the bytes
    // the prefix can span (at most four UTF-8 bytes per UTF-16 unit).
    bool ascii = length <= text.size();
    // Prefix "ma" against stored "MARTA" folds m and a on both sides and succeeds without building
    // a string. A prefix longer than the stored bytes skips the loop and fails in the decoded
    // comparison below, as decoded text never has more units than it had bytes.
    for (qsizetype i = 0; ascii && i < length; ++i) {
        const char16_t wanted = Prefix.at(i).unicode();
        const auto stored = uchar(text[i]);
        if (wanted >= 0x80 || stored >= 0x80)
            ascii = false;
        else if (QChar::toCaseFolded(wanted) != QChar::toCaseFolded(char16_t(stored)))
            return false;
    }
    if (ascii)
        return true;
    // For a one-letter prefix such as "ñ" at most 4 bytes are decoded. The cut may split a
    // character, but only one that lies beyond the units the prefix is compared with.
    return QString::fromUtf8(text.first(qMin(text.size(), length * 4))).startsWith(Prefix, Qt::CaseInsensitive);
}

QVariant MemColumn::value(qsizetype row) const
{
    if (storage_ == Storage::Variant)
        return variants_[row];
    if (isNull(row))
        return QVariant();
    const qint64 cell = cells_[row];
    switch (storage_) {
    case Storage::Integer: return int(cell);
    case Storage::LargeInteger: return qlonglong(cell);
    case Storage::Boolean: return cell != 0;
    // The cell holds the bits of the double, not its rounded value, so the number comes back
    // exactly as stored.
    case Storage::Real: return std::bit_cast<double>(cell);
    case Storage::Date: return QDate::fromJulianDay(cell);
    // A time counts from 0 at midnight, which leaves negative cells free to mark an invalid time;
    // set() writes -1 for it.
    case Storage::Time: return cell < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(int(cell));
    case Storage::DateTime: return cell == kInvalidMoment ? QDateTime() : QDateTime::fromMSecsSinceEpoch(cell, Qt::UTC);
    case Storage::Text: {
        const QByteArrayView text = bytesAt(row);
        return QString::fromUtf8(text.data(), text.size());
    }
    case Storage::Bytes: return bytesAt(row).toByteArray();
    case Storage::Variant: break;
    }
    return QVariant();
}

void MemColumn::setNull(qsizetype row)
{
    if (storage_ == Storage::Variant) {
        variants_[row] = QVariant();
    } else if (!isNull(row)) {
        // The null bit tells whether the row still owns bytes, so its length is subtracted once
        // however often the row is set to null.
        if (storage_ == Storage::Text || storage_ == Storage::Bytes)
            liveBytes_ -= lengths_[row];
        cells_[row] = 0;
    }
    nulls_[size_t(row)] = true;
}

// With 10 bytes in arena_, all live, replacing a text of 4 bytes by one of 6 brings liveBytes_ to
// 6, stores offset 10, then leaves 16 bytes in the buffer, 12 of them live and 4 wasted.
void MemColumn::setBytes(qsizetype row, const char *data, qsizetype length)
{
    setNull(row);
    // The offset is the size before the append, so this line must stay above it.
    cells_[row] = arena_.size();
    lengths_[row] = qint32(length);
    arena_.append(data, length);
    liveBytes_ += length;
    // The bit must be cleared before compacting, which skips null rows and would otherwise drop
    // the bytes just added.
    nulls_[size_t(row)] = false;
    compactIfWasteful();
}

void MemColumn::set(qsizetype row, const QVariant &value)
{
    // An empty text is not a null: it goes on to setBytes() and is kept with length 0 and the null
    // bit off.
    if (value.isNull()) {
        setNull(row);
        return;
    }
    qint64 cell = 0;
    switch (storage_) {
    case Storage::Variant:
        variants_[row] = value;
        nulls_[size_t(row)] = false;
        return;
    case Storage::Text: {
        const QByteArray text = value.toString().toUtf8();
        setBytes(row, text.constData(), text.size());
        return;
    }
    case Storage::Bytes: {
        const QByteArray bytes = value.toByteArray();
        setBytes(row, bytes.constData(), bytes.size());
        return;
    }
    case Storage::Integer:
    case Storage::LargeInteger: cell = value.toLongLong(); break;
    case Storage::Boolean: cell = value.toBool() ? 1 : 0; break;
    case Storage::Real: cell = std::bit_cast<qint64>(value.toDouble()); break;
    case Storage::Date: cell = value.toDate().toJulianDay(); break;
    case Storage::Time: {
        const QTime time = value.toTime();
        cell = time.isValid() ? time.msecsSinceStartOfDay() : -1;
        break;
    }
    case Storage::DateTime: cell = momentCell(value.toDateTime()); break;
    }
    setNull(row);
    cells_[row] = cell;
    nulls_[size_t(row)] = false;
}

// The cell is worked out first and the row touched only once the kind is accepted, so a refusal
// leaves the row as it was and the caller can convert the value and use set().
bool MemColumn::setFetched(qsizetype row, const FetchedValue &value)
{
    qint64 cell = 0;
    switch (value.kind) {
    case FetchedValue::Null: setNull(row); return true;
    case FetchedValue::Integer:
        // Integers also fit real and boolean columns: 3 becomes the bits of 3.0 in the first and 1
        // in the second.
        if (storage_ == Storage::Real)
            cell = std::bit_cast<qint64>(double(value.integer));
        else if (storage_ == Storage::Boolean)
            cell = value.integer != 0 ? 1 : 0;
        else if (storage_ == Storage::Integer || storage_ == Storage::LargeInteger)
            cell = value.integer;
        else
            return false;
        break;
    case FetchedValue::Real:
        if (storage_ != Storage::Real)
            return false;
        cell = std::bit_cast<qint64>(value.real);
        break;
    case FetchedValue::Date:
    case FetchedValue::Time:
    case FetchedValue::DateTime: {
        const bool same = (value.kind == FetchedValue::Date && storage_ == Storage::Date)
                          || (value.kind == FetchedValue::Time && storage_ == Storage::Time)
                          || (value.kind == FetchedValue::DateTime && storage_ == Storage::DateTime);
        if (!same)
            return false;
        // Goes in unchanged, so it must already count as value() reads it: a Julian day for dates,
        // milliseconds for the others.
        cell = value.integer;
        break;
    }
    case FetchedValue::Text:
        // Within the field's size in bytes means within it in characters too.
        if (storage_ != Storage::Text || (size_ > 0 && value.length > size_))
            return false;
        // With a size of 5, "niños" takes 6 bytes and is refused above, though it has 5
        // characters; the caller's conversion then counts characters and keeps it whole.
        setBytes(row, value.data, value.length);
        return true;
    case FetchedValue::Bytes:
        if (storage_ != Storage::Bytes)
            return false;
        setBytes(row, value.data, value.length);
        return true;
    case FetchedValue::Variant: return false;
    }
    if (storage_ == Storage::Variant)
        return false;
    setNull(row);
    cells_[row] = cell;
    nulls_[size_t(row)] = false;
    return true;
}

int MemColumn::compare(qsizetype a, qsizetype b) const
{
    if (storage_ == Storage::Variant)
        return compareVariants(variants_[a], variants_[b]);
    // A null gives false and a value true, so null against value is -1 and two nulls are equal.
    if (isNull(a) || isNull(b))
        return threeWay(!isNull(a), !isNull(b));
    switch (storage_) {
    case Storage::Real: return threeWay(std::bit_cast<double>(cells_[a]), std::bit_cast<double>(cells_[b]));
    case Storage::Text:
    case Storage::Bytes: {
        // UTF-8 in byte order is text in code point order.
        const QByteArrayView x = bytesAt(a);
        const QByteArrayView y = bytesAt(b);
        // Bytes compare as unsigned and case counts: "Zoe" comes before "ana", and an accented
        // letter after "z".
        const int order =
            std::string_view(x.data(), size_t(x.size())).compare(std::string_view(y.data(), size_t(y.size())));
        return threeWay(order, 0);
    }
    // The cells of the remaining kinds sort as plain integers, so false precedes true and an
    // invalid time or date-time precedes the valid ones.
    default: return threeWay(cells_[a], cells_[b]);
    }
}

// Order {2, 0, 1} turns rows a, b, c into c, a, b. It must name each row exactly once, or
// liveBytes_ would no longer match the rows. Only offsets and lengths move; arena_ stays as it is.
void MemColumn::reorder(const std::vector<qsizetype> &Order)
{
    std::vector<bool> nulls(Order.size());
    for (size_t i = 0; i < Order.size(); ++i)
        nulls[i] = nulls_[size_t(Order[i])];
    nulls_ = std::move(nulls);
    const auto permuted = [&Order](const auto &list) {
        std::remove_cvref_t<decltype(list)> result;
        result.reserve(list.size());
        for (const qsizetype from : Order)
            result.append(list[from]);
        return result;
    };
    if (storage_ == Storage::Variant) {
        variants_ = permuted(variants_);
        return;
    }
    cells_ = permuted(cells_);
    if (storage_ == Storage::Text || storage_ == Storage::Bytes)
        lengths_ = permuted(lengths_);
}

void MemColumn::appendRowsOf(MemColumn &Other)
{
    // An empty column takes over the lists of Other without copying a row. Clearing Other
    // afterwards drops what this column held, such as bytes left by removed rows.
    if (rowCount() == 0) {
        std::swap(cells_, Other.cells_);
        std::swap(lengths_, Other.lengths_);
        std::swap(arena_, Other.arena_);
        std::swap(liveBytes_, Other.liveBytes_);
        std::swap(nulls_, Other.nulls_);
        std::swap(variants_, Other.variants_);
        Other.clear();
        return;
    }
    // Offsets of Other count from the start of its own buffer: with 100 bytes already here, its
    // offset 20 becomes 120. Taken before the append, which changes the size. Other must be a
    // different column, as the loop below grows cells_ while walking Other's.
    const qint64 shift = arena_.size();
    arena_.append(Other.arena_);
    liveBytes_ += Other.liveBytes_;
    const bool hasBytes = storage_ == Storage::Text || storage_ == Storage::Bytes;
    for (qsizetype row = 0; row < Other.cells_.size(); ++row)
        cells_.append(hasBytes && !Other.isNull(row) ? Other.cells_[row] + shift : Other.cells_[row]);
    lengths_.append(Other.lengths_);
    nulls_.insert(nulls_.end(), Other.nulls_.begin(), Other.nulls_.end());
    variants_.append(Other.variants_);
    Other.clear();
}

void MemColumn::compactIfWasteful()
{
    const qsizetype waste = arena_.size() - liveBytes_;
    // Waste must exceed both the tolerance and the live bytes. With 3,000,000 live bytes, a buffer
    // of 5,000,000 stays, and one of 6,000,001 is compacted, so a copy always frees more than it
    // moves.
    if (waste <= kTolerableWaste || waste <= liveBytes_)
        return;
    QByteArray compact;
    compact.reserve(liveBytes_);
    for (qsizetype row = 0; row < cells_.size(); ++row) {
        if (isNull(row))
            continue;
        // The view must be taken before the cell gets its new offset, and the old buffer must live
        // until the loop ends, since each view points into it.
        const QByteArrayView bytes = bytesAt(row);
        cells_[row] = compact.size();
        compact.append(bytes.data(), bytes.size());
    }
    arena_ = std::move(compact);
}

#pragma once
// One field of the in-memory table, stored compactly by type: numbers, booleans and moments as 64-bit
// integers (dates as Julian days, times and date-times as milliseconds), reals as doubles, text and bytes
// in one growing buffer of the column (UTF-8 for text) with an offset and a length per row, and null as a
// bit. Only fields of unknown type keep a QVariant per row. A text that is replaced leaves its old bytes
// behind until they outweigh the live ones; then the buffer is compacted.

#include <QByteArray>
#include <QList>
#include <QVariant>
#include <vector>

#include "db/DataSet.h"
#include "db/FetchedValue.h"

class MemColumn {
public:
    MemColumn(DataSet::FieldType type, int size);

    qsizetype rowCount() const { return qsizetype(nulls_.size()); }

    void appendNull();
    void removeAt(qsizetype row);
    void clear();

    bool isNull(qsizetype row) const { return nulls_[size_t(row)]; }
    QVariant value(qsizetype row) const;
    // Stores a value already in the column's type (as MemTable converts it), or null.
    void set(qsizetype row, const QVariant &value);
    // Stores a fetched value that needs no conversion (the column's own kind, text within the field's size);
    // false, storing nothing, for any other.
    bool setFetched(qsizetype row, const FetchedValue &value);

    // Whether the row's value, as text, begins with Prefix without regard to case. A text column compares
    // its stored bytes and builds no value: a search through a million rows stays quick.
    bool beginsWith(qsizetype row, const QString &Prefix) const;
    // Ascending order with nulls first: negative, zero or positive.
    int compare(qsizetype a, qsizetype b) const;
    // Row i takes the values of row Order[i].
    void reorder(const std::vector<qsizetype> &Order);
    // Adds every row of Other (a column of the same type) after the last one; Other is left empty.
    void appendRowsOf(MemColumn &Other);

private:
    enum class Storage { Integer, LargeInteger, Boolean, Real, Date, Time, DateTime, Text, Bytes, Variant };

    void setNull(qsizetype row);
    void setBytes(qsizetype row, const char *data, qsizetype length);
    QByteArrayView bytesAt(qsizetype row) const;
    void compactIfWasteful();

    Storage storage_;
    int size_;                 // characters of a text field; 0 means no limit
    QList<qint64> cells_;      // the value, a double's bits, or the offset of text or bytes in arena_
    QList<qint32> lengths_;    // text and bytes only
    QByteArray arena_;         // text and bytes only
    qsizetype liveBytes_ = 0;  // bytes of arena_ that rows still point at
    std::vector<bool> nulls_;
    QList<QVariant> variants_;  // fields of unknown type only
};

#pragma once
// TRecordFilter: a client-side filter over the records of a data set, in the usual data-set filter
// syntax: comparisons of a field with a literal or another field (=, <>, <, >, <=, >=), "IS [NOT] NULL",
// joined with AND, OR, NOT and parentheses. Strings are quoted with single quotes (doubled inside); a
// string compared with = or <> that ends in "*" matches every text starting with what precedes the "*".
// Field names may be written as [Field Name]. A comparison with a null value is false.

#include <QString>
#include <memory>

class DataSet;

class TRecordFilter {
public:
    // Parses Expression; EConvertError when it is not a valid filter.
    explicit TRecordFilter(const QString &Expression);
    ~TRecordFilter();
    TRecordFilter(TRecordFilter &&) noexcept;
    TRecordFilter &operator=(TRecordFilter &&) noexcept;

    // Whether row Row of Data meets the filter. A field the data set lacks raises EDatabaseError.
    bool Matches(const DataSet &Data, int Row) const;

    struct Node;

private:
    std::unique_ptr<Node> root_;
};

#pragma once
// One value of a row as it comes from the server, before it becomes a field value: a number, a moment or
// the bytes of a text, without a QVariant in between, so a large load moves each value once. Text and bytes
// point into the client library's row buffer and are valid only while that row is being handed over.

#include <QVariant>

struct FetchedValue {
    enum Kind {
        Null,
        Integer,   // integer
        Real,      // real
        Date,      // integer: Julian day
        Time,      // integer: milliseconds since midnight
        DateTime,  // integer: milliseconds since the epoch of the wall-clock moment taken as UTC
        Text,      // data/length: UTF-8
        Bytes,     // data/length
        Variant,   // variant: a value already read by a driver
    };

    Kind kind = Null;
    qint64 integer = 0;
    double real = 0;
    const char *data = nullptr;
    qsizetype length = 0;
    const QVariant *variant = nullptr;

    // The value as a QVariant (integers as qlonglong, moments as wall-clock values).
    QVariant toVariant() const;
};

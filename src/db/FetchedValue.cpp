/*
 * Turns one fetched value into a QVariant, copying text and bytes out of the row buffer so that
 * the result outlives the row.
 */
#include "db/FetchedValue.h"

#include "platform/AppContext.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

QVariant FetchedValue::toVariant() const
{
    switch (kind) {
    case Null: break;
    case Integer: return qlonglong(integer);
    case Real: return real;
    case Date: return QDate::fromJulianDay(integer);
    case Time: return QTime::fromMSecsSinceStartOfDay(int(integer));
    case DateTime: {
        // Read back as UTC, so no time zone shifts the digits: 0 gives 1970-01-01 00:00.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(integer, Qt::UTC);
        return AppContext::wallClock(moment.date(), moment.time());
    }
    case Text: return QString::fromUtf8(data, length);
    case Bytes: return QByteArray(data, length);
    case Variant: return variant ? *variant : QVariant();
    }
    return QVariant();
}

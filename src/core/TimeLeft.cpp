#include "core/TimeLeft.h"

namespace {

// A pace measured over less than this says little: the first items are often slower or faster.
constexpr qint64 kShortestMeasureMs = 1000;

}  // namespace

qint64 SecondsLeft(qint64 Position, qint64 Maximum, qint64 ElapsedMs)
{
    if (Position <= 0 || Position >= Maximum || ElapsedMs < kShortestMeasureMs)
        return -1;
    const qint64 leftMs = (ElapsedMs * (Maximum - Position) + Position - 1) / Position;
    return (leftMs + 999) / 1000;
}

QString TimeLeftText(qint64 Position, qint64 Maximum, qint64 ElapsedMs)
{
    const qint64 seconds = SecondsLeft(Position, Maximum, ElapsedMs);
    if (seconds < 0)
        return QString();
    return QStringLiteral("faltan %1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

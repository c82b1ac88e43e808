#pragma once
// The time left of long work at the pace so far, as the progress window and the command line tell it.

#include <QString>

// Seconds still to go at the pace of the work done so far, rounded up; -1 while there is no pace to go by
// (nothing done yet, or less than a second measured) or when nothing is left.
qint64 SecondsLeft(qint64 Position, qint64 Maximum, qint64 ElapsedMs);

// "faltan H:MM:SS", or empty when SecondsLeft gives no time.
QString TimeLeftText(qint64 Position, qint64 Maximum, qint64 ElapsedMs);

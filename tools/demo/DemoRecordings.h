#pragma once
// The air logger's archive for the demo: one folder per month ("2026 12"), one hourly .m4a per logged hour
// named "GRABEX yyyyMMdd_HH0000.m4a". Every hour holds the same synthetic air signal (a pip each second, a
// long tone each minute), so what a clip holds can be heard; the files are hard links to one recording.

#include <QDate>
#include <QString>

// Makes the shared hour of audio (with ffmpeg) and the archive of FromDay..ToDay below Root. Throws
// EInOutError when a file cannot be made.
void DemoRecordings(const QString &Root, const QDate &FromDay, const QDate &ToDay);

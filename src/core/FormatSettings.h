#pragma once
// Process-wide number and date formats: Spanish (Mexico) with fixed separators — thousands ",",
// decimals ".", dates "/", times ":". Installed once at start, before any window exists. Code that shows a
// date uses the formats below explicitly, so no machine locale can change what the user sees or what
// goes into a date literal.

#include <QString>
#include <QtGlobal>

class QLocale;

namespace FormatSettings {

inline const QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
inline const QString LongTimeFormat = QStringLiteral("HH:mm:ss");
inline const QString DateTimeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// A signed length as hours, minutes and seconds, rounded to the nearest second (a half away from zero):
// "00:00:30" for 30.383 s, "00:00:31" for 30.5 s, "-00:00:06", "26:00:10". Lengths a time of day cannot hold
// (negative, a day or more) are shown too. Every length shown to the user goes through here, so one spot
// reads the same in the grid, the summaries and the Constancia; the exact value is in the CSV.
QString TextoDuracion(qint64 Ms);

// Spanish (Mexico) with the separators above, for numbers and sizes shown to the user ("8,293", "3.7 GB")
// also where the default locale is not installed (the command line, tests).
const QLocale &Locale();

// Makes Spanish (Mexico) the default locale of the process (month and day names, number grouping).
void Install();

}  // namespace FormatSettings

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

// A signed length as hours, minutes and seconds, the fraction of a second dropped: "00:00:30",
// "-00:00:06", "26:00:10". Lengths a time of day cannot hold (negative, a day or more) are shown too.
QString TextoDuracion(qint64 Ms);

// Spanish (Mexico) with the separators above, for numbers and sizes shown to the user ("8,293", "3.7 GB")
// also where the default locale is not installed (the command line, tests).
const QLocale &Locale();

// Makes Spanish (Mexico) the default locale of the process (month and day names, number grouping).
void Install();

}  // namespace FormatSettings

#pragma once
// Process-wide number and date formats: Spanish (Mexico) with fixed separators — thousands ",",
// decimals ".", dates "/", times ":". Installed once at start, before any window exists. Code that shows a
// date uses the formats below explicitly, so no machine locale can change what the user sees or what
// goes into a date literal.

#include <QString>

namespace FormatSettings {

inline const QString ShortDateFormat = QStringLiteral("dd/MM/yyyy");
inline const QString LongTimeFormat = QStringLiteral("HH:mm:ss");
inline const QString DateTimeFormat = QStringLiteral("dd/MM/yyyy HH:mm:ss");

// Makes Spanish (Mexico) the default locale of the process (month and day names, number grouping).
void Install();

}  // namespace FormatSettings

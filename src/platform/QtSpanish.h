#pragma once
// Qt's own texts (buttons and labels of the standard folder, file, print and colour dialogs, the context
// menus of edit boxes) in Spanish, from the translations Qt ships with, and the few they lack; and the dates
// those dialogs show, which follow the system's locale, written the Spanish way whatever the locale (the C
// locale of servers and minimal desktops would give "18 Dec 2026").

class QCoreApplication;

namespace QtSpanish {

// Before the application object exists, and before anything reads the system's locale: the system's
// dates are Spanish (Mexico). Only the category of dates and times changes: numbers, messages and the
// character set of the system stay as they are, for this program and the tools it starts.
void UseSpanishDates();

// Installs Qt's Spanish translations on the application, which owns them, with the texts they lack. False
// when they are not installed on this machine: the standard dialogs then stay in English.
bool Install(QCoreApplication &application);

}  // namespace QtSpanish

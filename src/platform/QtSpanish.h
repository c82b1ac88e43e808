#pragma once
// Qt's own texts (buttons and labels of the standard folder, file, print and colour dialogs, the context
// menus of edit boxes) in Spanish, from the translations Qt ships with.

class QCoreApplication;

namespace QtSpanish {

// Installs Qt's Spanish translations on the application, which owns them. False when they are not
// installed on this machine: the standard dialogs then stay in English.
bool Install(QCoreApplication &application);

}  // namespace QtSpanish

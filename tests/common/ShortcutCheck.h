#pragma once
// Whether every button of a window can be pressed from the keyboard: each button, and each action the window
// holds, shows in its menu bar or in a field's popup menu, has an Alt key (a mnemonic in its text or a
// shortcut of its own), and no key of the window reaches two of them (nor a label's or a group's field, nor
// a tab).

#include <QStringList>

class QWidget;

namespace ShortcutCheck {

// One line per fault among the buttons that show with the window, the actions added to it or to a field's
// popup menu, the labels with a field, and the titled groups and tabs that have an Alt key: "btnGenera: no
// Alt key", "Alt+C: Constancia, Comerciales". A button and the action it shows are one control.
QStringList Faults(QWidget *window);

}  // namespace ShortcutCheck

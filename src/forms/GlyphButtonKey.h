#pragma once
// A button that shows a glyph instead of a text has no mnemonic: it gets an Alt key of its own, told in its
// tooltip, and a screen reader reads the hint without the key.

#include <Qt>

class QAbstractButton;
class QString;

// Alt+Key presses Button; Hint becomes its accessible name and, with the key, its tooltip.
void GiveAltKey(QAbstractButton *Button, Qt::Key Key, const QString &Hint);

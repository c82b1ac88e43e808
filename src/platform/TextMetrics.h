#pragma once
#include <QFontMetrics>
#include <QSize>

// The average size of a letter of the font: the extent of "A".."Z" + "a".."z" with its width divided by 52.
// Dialogs are laid out in dialog units derived from it (4 units per average width, 8 per height).
QSize averageCharSize(const QFontMetrics &metrics);

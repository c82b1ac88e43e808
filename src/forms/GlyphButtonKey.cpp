/*
 * Gives a button its Alt shortcut first, because the tooltip text is then read back from the
 * button's own shortcut.
 */
#include "forms/GlyphButtonKey.h"

#include <QAbstractButton>
#include <QKeySequence>

void GiveAltKey(QAbstractButton *Button, Qt::Key Key, const QString &Hint)
{
    Button->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Key)));
    Button->setAccessibleName(Hint);
    Button->setToolTip(Hint + QStringLiteral(" (") + Button->shortcut().toString(QKeySequence::NativeText)
                       + QLatin1Char(')'));
}

/*
 * Copies the action's state at once, then after each changed signal; the context objects passed to
 * connect end both links when either side is destroyed.
 */
#include "forms/ActionButton.h"

#include <QAbstractButton>
#include <QAction>

void LinkButtonToAction(QAbstractButton *Button, QAction *Action)
{
    auto follow = [Button, Action] {
        Button->setText(Action->text());
        Button->setEnabled(Action->isEnabled());
        Button->setVisible(Action->isVisible());
    };
    follow();
    QObject::connect(Action, &QAction::changed, Button, follow);
    QObject::connect(Button, &QAbstractButton::clicked, Action, [Action] { Action->trigger(); });
}

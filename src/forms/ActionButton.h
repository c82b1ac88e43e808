#pragma once
// Binds a push button to an action, as the windows do with their action lists: the button shows the
// action's text, enabled state and visibility, and clicking it triggers the action.

class QAbstractButton;
class QAction;

void LinkButtonToAction(QAbstractButton *Button, QAction *Action);

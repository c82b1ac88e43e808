/*
 * Collects the controls of a window into one map from visible text to key, then reports the
 * controls without a key and the keys that several controls share. Buttons, actions, labels,
 * groups and tabs all go through the same add step, so a button and the action it shows merge
 * under one name.
 */
#include "ShortcutCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace {

QString Plain(QString text) { return text.remove(QLatin1Char('&')).trimmed(); }

// What the user sees as one control: the action a button shows, else its text, else its name.
QString Identity(const QAbstractButton *button)
{
    // The action's own text is used because a tool button takes its text from the action's icon
    // text, which can differ, for example by a dropped "...".
    if (const auto *tool = qobject_cast<const QToolButton *>(button); tool && tool->defaultAction())
        return Plain(tool->defaultAction()->text());
    const QString text = Plain(button->text());
    return text.isEmpty() ? button->objectName() : text;
}

QKeySequence Key(const QAbstractButton *button)
{
    // Qt sets this from the mnemonic when the text is set, so "&Genera" already answers Alt+G
    // here.
    if (!button->shortcut().isEmpty())
        return button->shortcut();
    if (const auto *tool = qobject_cast<const QToolButton *>(button); tool && tool->defaultAction())
        return tool->defaultAction()->shortcut();
    return {};
}

}  // namespace

namespace ShortcutCheck {

QStringList Faults(QWidget *window)
{
    QMap<QString, QKeySequence> keys;  // by control
    const auto add = [&keys](const QString &control, const QKeySequence &key) {
        // The first key found for a control stays; a later source fills in only a missing one. A
        // button without a key thus gets the one of a menu action with the same text.
        if (keys.value(control).isEmpty())
            keys[control] = key;
    };
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // A grid's corner and a tab bar's scroll arrows are parts of those controls, not buttons of the window.
        const bool part = qobject_cast<QAbstractItemView *>(button->parentWidget())
                          || qobject_cast<QTabBar *>(button->parentWidget());
        // isVisibleTo asks whether the button would show along with the window, so the window
        // itself need not be on screen.
        if (!part && button->window() == window && button->isVisibleTo(window))
            add(Identity(button), Key(button));
    }
    QList<QAction *> actions = window->actions();
    for (const QMenuBar *bar : window->findChildren<QMenuBar *>()) {
        if (bar->window() == window)
            actions += bar->actions();
    }
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() == window && widget->contextMenuPolicy() == Qt::ActionsContextMenu)
            actions += widget->actions();
    }
    for (const QAction *action : actions) {
        if (!action->isSeparator() && action->isVisible())
            add(Plain(action->text()),
                action->shortcut().isEmpty() ? QKeySequence::mnemonic(action->text()) : action->shortcut());
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->buddy() && label->window() == window)
            add(Plain(label->text()), QKeySequence::mnemonic(label->text()));
    }
    for (const QGroupBox *group : window->findChildren<QGroupBox *>()) {
        // Groups and tabs are added only when they have a key, so lacking one is no fault for
        // them, unlike for a label with a buddy.
        if (const QKeySequence key = QKeySequence::mnemonic(group->title()); !key.isEmpty())
            add(Plain(group->title()), key);
    }
    for (const QTabBar *tabs : window->findChildren<QTabBar *>()) {
        for (int tab = 0; tab < tabs->count(); ++tab) {
            if (const QKeySequence key = QKeySequence::mnemonic(tabs->tabText(tab)); !key.isEmpty())
                add(Plain(tabs->tabText(tab)), key);
        }
    }

    QStringList faults;
    QMap<QString, QStringList> users;  // controls by key
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.value().isEmpty())
            faults << it.key() + QStringLiteral(": no Alt key");
        else
            users[it.value().toString()] << it.key();
    }
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        if (it.value().size() > 1)
            faults << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    }
    return faults;
}

}  // namespace ShortcutCheck

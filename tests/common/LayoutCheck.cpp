/*
 * Measures the visible controls of a window and describes each layout problem as a line of text.
 * Faults walks all descendants, keeps those that isControl accepts and isInnerPart does not
 * reject, and compares their size with neededSize. It then tests their rectangles against the
 * parent, the window and the controls accepted before them. One control can yield several lines,
 * and an empty list means nothing was found.
 */
#include "common/LayoutCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// A line edit shows at least this many average characters (a key, a short name).
constexpr int kEditCharacters = 10;

bool isControl(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLabel *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QLineEdit *>(widget);
}

// Part of a compound control or of a grid rather than a control placed in the window.
bool isInnerPart(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *parent = widget->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
        // The edit inside a spin box stops here, as does a widget placed in a table cell; their
        // outer control or view sets their geometry.
        if (isControl(parent) || qobject_cast<const QAbstractItemView *>(parent))
            return true;
    }
    return false;
}

// The room a control needs to show its text or value whole.
QSize neededSize(const QWidget *widget)
{
    // Only one line of text is required in height, even where the size hint is taller.
    const int textHeight = widget->fontMetrics().height();
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        // The ampersand marks the shortcut letter and is not drawn as such, so it must not add
        // width. A caption 60 px wide needs 68.
        const QString text = button->text().remove(QLatin1Char('&'));
        return {button->fontMetrics().horizontalAdvance(text) + 8, textHeight};
    }
    if (qobject_cast<const QLabel *>(widget) || qobject_cast<const QCheckBox *>(widget)
        || qobject_cast<const QToolButton *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return {widget->sizeHint().width(), textHeight};
    // A combo box is held to its minimum hint, so it may be narrower than its preferred size.
    if (qobject_cast<const QComboBox *>(widget))
        return {widget->minimumSizeHint().width(), textHeight};
    return {widget->fontMetrics().averageCharWidth() * kEditCharacters, textHeight};
}

QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('(')
                                                + widget->property("text").toString() + QLatin1Char(')')
                                          : widget->objectName();
}

}  // namespace

namespace LayoutCheck {

QStringList Faults(QWidget *window)
{
    QStringList faults;
    QList<QPair<QWidget *, QRect>> placed;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        // isVisible is false for everything in a window not yet shown, so the window must be shown
        // first or the result is empty.
        if (!widget->isVisible() || !isControl(widget) || isInnerPart(widget, window))
            continue;
        const QSize needed = neededSize(widget);
        if (widget->width() < needed.width() || widget->height() < needed.height())
            faults << QStringLiteral("%1: %2 x %3 px, needs %4 x %5")
                          .arg(nameOf(widget))
                          .arg(widget->width())
                          .arg(widget->height())
                          .arg(needed.width())
                          .arg(needed.height());
        const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
        // The first test works in window coordinates and the second in the parent's, since
        // geometry() is relative to the parent.
        if (!window->rect().contains(inWindow) || !widget->parentWidget()->rect().contains(widget->geometry()))
            faults << QStringLiteral("%1: cut by its parent or window").arg(nameOf(widget));
        // Comparing only with earlier controls reports each pair once. Rectangles that merely
        // touch do not intersect.
        for (const auto &[other, rect] : placed) {
            if (rect.intersects(inWindow))
                faults << QStringLiteral("%1 overlaps %2").arg(nameOf(widget), nameOf(other));
        }
        placed.append({widget, inWindow});
    }
    return faults;
}

}  // namespace LayoutCheck

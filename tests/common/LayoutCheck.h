#pragma once
// What a user would see as a broken window: a control whose text or value is cut, a control cut by its
// parent or its window, or two controls drawn over each other.

#include <QStringList>

class QWidget;

namespace LayoutCheck {

// One line per fault among the visible controls of the shown window ("edClave: 25 px wide, needs 80").
// The inner parts of compound controls (a combo box's edit, a grid's header) are not controls of their own.
QStringList Faults(QWidget *window);

}  // namespace LayoutCheck

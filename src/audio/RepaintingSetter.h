#pragma once
// The one way the painted audio controls (the progress bar, the level meter) set a property that only
// changes how they look: the value is stored and the control repaints when it changed.

#include <QWidget>

template <typename Field, typename Value>
void setAndRepaint(QWidget *control, Field &field, const Value &value)
{
    if (field == value)
        return;
    field = value;
    control->update();
}

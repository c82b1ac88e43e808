/*
 * Changes only the bold flag of the widget's current font; family and size stay.
 */
#include "forms/BoldFont.h"

#include <QWidget>

void makeBold(QWidget *widget)
{
    QFont bold = widget->font();
    bold.setBold(true);
    widget->setFont(bold);
}

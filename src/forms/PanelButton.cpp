/*
 * Builds panel buttons at a fixed size, so a layout cannot stretch them; the panel owns them.
 */
#include "forms/PanelButton.h"

#include "forms/BoldFont.h"

#include <QPushButton>

QPushButton *panelButton(const QString &name, QWidget *panel)
{
    auto *button = new QPushButton(panel);
    button->setObjectName(name);
    button->setFixedSize(81, 28);
    button->setAutoDefault(false);
    makeBold(button);
    return button;
}

#pragma once
// The buttons of a window's button panel (Aceptar, Cancelar, Nuevo, Cerrar...): one size, bold caption.

class QPushButton;
class QString;
class QWidget;

// A bold 81 x 28 button on Panel that Enter does not press unless it is made the default.
QPushButton *panelButton(const QString &name, QWidget *panel);

/*
 * Walks all descendants of a form, however deeply nested, and locks each by the first matching
 * kind: item view, combo box or plain push button, then whatever has a writable readOnly property.
 * Other widgets stay as they are.
 */
#include "forms/SoloLectura.h"

#include "platform/UserInterfaceThread.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMetaProperty>
#include <QPushButton>
#include <QWidget>

void SoloLectura(QWidget *form)
{
    assertUserInterfaceThread();
    if (!form)
        return;
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        } else if (qobject_cast<QComboBox *>(widget) || widget->metaObject() == &QPushButton::staticMetaObject) {
            // Comparing metaobjects matches QPushButton itself, so buttons of a derived class stay
            // enabled.
            widget->setEnabled(false);
        } else {
            const int index = widget->metaObject()->indexOfProperty("readOnly");
            if (index >= 0 && widget->metaObject()->property(index).isWritable())
                widget->setProperty("readOnly", true);
        }
    }
}

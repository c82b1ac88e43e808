// Turning a whole form read-only.

#include "forms/SoloLectura.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

class TestSoloLectura : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soloLectura()
    {
        // The form is the parent of the controls and deletes them when it goes out of scope.
        QWidget form;
        auto *line = new QLineEdit(&form);
        auto *text = new QTextEdit(&form);
        auto *plain = new QPlainTextEdit(&form);
        auto *spin = new QSpinBox(&form);
        auto *combo = new QComboBox(&form);
        auto *button = new QPushButton(&form);
        auto *tool = new QToolButton(&form);
        auto *grid = new QTableWidget(2, 2, &form);
        // The parent is a plain QWidget inside the form, so this edit is a grandchild and is
        // reached only if the search goes below the direct children.
        auto *nested = new QLineEdit(new QWidget(&form));
        SoloLectura(&form);
        QVERIFY(line->isReadOnly());
        QVERIFY(text->isReadOnly());
        QVERIFY(plain->isReadOnly());
        QVERIFY(spin->isReadOnly());
        QVERIFY(nested->isReadOnly());
        // QPushButton has no read-only property, so buttons, like the combo box, are locked by
        // disabling them.
        QVERIFY(!combo->isEnabled());
        QVERIFY(!button->isEnabled());
        QVERIFY(tool->isEnabled());  // not a plain button
        // Without edit triggers no key or click starts a cell editor.
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
};

QTEST_MAIN(TestSoloLectura)
#include "test_SoloLectura.moc"

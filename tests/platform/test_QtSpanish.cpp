// Qt's standard dialogs speak Spanish once the program installs Qt's translations.

#include "platform/QtSpanish.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace {

// The visible push buttons' texts, without the "&" of their shortcuts.
QStringList buttonTexts(const QDialog &dialog)
{
    // Works only on a dialog already shown, since isVisible() is false for the children of a
    // hidden window. text() returns a copy, so removing "&" leaves the button itself alone:
    // "&Guardar" is listed as "Guardar".
    QStringList texts;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->isVisible() && !button->text().isEmpty())
            texts << button->text().remove(QLatin1Char('&'));
    }
    return texts;
}

}  // namespace

// The translations are installed once for the whole run, then each row builds one dialog, shows it
// and reads the labels of its buttons.
class TestQtSpanish : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // If this fails, Qt Test skips the rows. It has to precede them because the dialogs fetch
        // their texts as they are built.
        QVERIFY2(QtSpanish::Install(*QCoreApplication::instance()), "Qt's Spanish translations are not installed");
    }

    void standardDialogButtons_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("folder chooser") << "folder" << QStringList{"Seleccionar", "Cancelar"};
        QTest::newRow("save") << "save" << QStringList{"Guardar", "Cancelar"};
        QTest::newRow("print") << "print" << QStringList{"Imprimir", "Cancelar"};
        QTest::newRow("colour") << "colour" << QStringList{"Aceptar", "Cancelar"};
    }
    void standardDialogButtons()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, expected);
        // Declared before the dialog so that it is destroyed after it: QPrintDialog keeps a
        // pointer to the printer.
        QPrinter printer;
        std::unique_ptr<QDialog> shown;
        if (dialog == QStringLiteral("print")) {
            shown = std::make_unique<QPrintDialog>(&printer);
        } else if (dialog == QStringLiteral("colour")) {
            shown = std::make_unique<QColorDialog>();
            // A native dialog would have no QPushButton children to read.
            static_cast<QColorDialog *>(shown.get())->setOption(QColorDialog::DontUseNativeDialog);
        } else {
            auto files = std::make_unique<QFileDialog>();
            files->setOption(QFileDialog::DontUseNativeDialog);
            if (dialog == QStringLiteral("folder")) {
                files->setFileMode(QFileDialog::Directory);
                files->setOption(QFileDialog::ShowDirsOnly);
            } else {
                files->setAcceptMode(QFileDialog::AcceptSave);
            }
            shown = std::move(files);
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        const QStringList texts = buttonTexts(*shown);
        // Further buttons are allowed; only the expected ones must be there.
        for (const QString &text : expected)
            QVERIFY2(texts.contains(text), qPrintable(texts.join(QStringLiteral(" | "))));
        // Whole labels are compared, so "Cancelar" does not count as "Cancel".
        QVERIFY2(!texts.contains(QStringLiteral("Cancel")), qPrintable(texts.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestQtSpanish)
#include "test_QtSpanish.moc"

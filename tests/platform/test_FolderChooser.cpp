// The folder chooser of a real run: Enter in its name field opens the folder typed there (a missing one is
// created, when the user wants it, and chosen), and Enter with the field empty chooses the folder shown.

#include "common/ModalWindows.h"
#include "common/TestPrompts.h"
#include "platform/FolderChooser.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QLineEdit *NameField(QFileDialog *dialog) { return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

// The dialog active and its name field with the focus, as when the user clicks into it.
QLineEdit *Focused(QFileDialog *dialog)
{
    QApplication::setActiveWindow(dialog);
    if (!QTest::qWaitForWindowActive(dialog))
        qWarning("the chooser did not become active");
    QLineEdit *field = NameField(dialog);
    field->setFocus(Qt::MouseFocusReason);
    return field;
}

// Types Text into the name field and presses Enter there.
void TypeAndEnter(QFileDialog *dialog, const QString &text)
{
    QLineEdit *field = Focused(dialog);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

QString Shown(QFileDialog *dialog) { return QDir::cleanPath(dialog->directory().absolutePath()); }

}  // namespace

class TestFolderChooser : public QObject {
    Q_OBJECT

private:
    TestPrompts *prompts_ = nullptr;
    QTemporaryDir root_;  // holds "Clientes/Marzo"

private Q_SLOTS:
    void initTestCase()
    {
        prompts_ = TestPrompts::install();
        QVERIFY(QDir().mkpath(root_.filePath(QStringLiteral("Clientes/Marzo"))));
    }

    void init() { prompts_->clear(); }

    // Enter opens the typed folder (a name in the folder shown, or a path) and leaves the field empty;
    // Enter with nothing typed then chooses the folder shown.
    void enterOpensTheTypedFolder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");  // relative to the root
        QTest::newRow("a name in the folder shown") << "Clientes"
                                                    << "Clientes";
        QTest::newRow("a relative path") << "Clientes/Marzo"
                                         << "Clientes/Marzo";
        QTest::newRow("an absolute path") << "<root>/Clientes/Marzo"
                                          << "Clientes/Marzo";
    }

    void enterOpensTheTypedFolder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QString shownAfterEnter;
        bool stillOpen = false;
        bool missed = false;
        WhenModal<QFileDialog>(
            [&](QFileDialog *dialog) {
                TypeAndEnter(dialog, QString(typed).replace(QStringLiteral("<root>"), root_.path()));
                shownAfterEnter = Shown(dialog);
                stillOpen = dialog->isVisible() && NameField(dialog)->text().isEmpty();
                QTest::keyClick(NameField(dialog), Qt::Key_Return);
            },
            &missed);
        const QString chosen = ChooseFolder(nullptr, QStringLiteral("Carpeta"), root_.path());
        QVERIFY(!missed);
        QCOMPARE(shownAfterEnter, QDir::cleanPath(root_.filePath(opened)));
        QVERIFY(stillOpen);
        QCOMPARE(QDir::cleanPath(chosen), QDir::cleanPath(root_.filePath(opened)));
        QVERIFY(prompts_->shown.isEmpty());
    }

    // A typed folder that does not exist is created, and chosen, only when the user says so.
    void missingFolderCreatedOnRequest_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::newRow("created") << "Abril" << int(Prompts::mrYes);
        QTest::newRow("not wanted") << "Mayo" << int(Prompts::mrNo);
        QTest::newRow("a path of two new folders") << "Junio/Semana 1" << int(Prompts::mrYes);
    }

    void missingFolderCreatedOnRequest()
    {
        QFETCH(QString, name);
        QFETCH(int, answer);
        const QString folder = QDir::cleanPath(root_.filePath(name));
        prompts_->answer(answer);
        bool stillOpen = false;
        bool missed = false;
        WhenModal<QFileDialog>(
            [&](QFileDialog *dialog) {
                TypeAndEnter(dialog, name);
                stillOpen = dialog->isVisible();
                if (stillOpen)
                    dialog->reject();
            },
            &missed);
        const QString chosen = ChooseFolder(nullptr, QStringLiteral("Carpeta"), root_.path());
        QVERIFY(!missed);
        QCOMPARE(prompts_->texts(),
                 QStringList{QStringLiteral("La carpeta \"%1\" no existe. ¿Desea crearla y elegirla?")
                                 .arg(QDir::toNativeSeparators(folder))});
        const bool created = answer == Prompts::mrYes;
        QCOMPARE(QFileInfo(folder).isDir(), created);
        QCOMPARE(stillOpen, !created);
        QCOMPARE(QDir::cleanPath(chosen), created ? folder : QString());
    }
};

QTEST_MAIN(TestFolderChooser)
#include "test_FolderChooser.moc"

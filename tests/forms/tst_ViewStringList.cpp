// The text list viewer: content, button placement with and without Cancel, saving the lines, and the
// window prompts that show it for MuestraTexto.

#include "common/ModalWindows.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestPrompts.h"
#include "db/MuestraErrores.h"
#include "forms/ViewStringListFrm.h"
#include "forms/WindowPrompts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {

// The CRLF breaks and accented letters serve two checks: the memo must show the text with plain \n
// breaks, while the saved file must hold these exact characters as UTF-8.
const QString Lines = QString::fromUtf8("- No se encontró la grabación.\r\n- Ruta inválida: /mnt/año 2024.\r\n");

// Gives the caller ownership of a visible viewer filled with Lines, or null if the window is not
// exposed in time. Callers must check for null before using it, because QVERIFY cannot be used in
// a function that returns a value.
std::unique_ptr<TFrmViewStringList> shownViewer(bool withCancel)
{
    auto form = TFrmBase::Create<TFrmViewStringList>(nullptr);
    form->SetContent(QStringLiteral("Ver errores..."), QStringLiteral("Se produjeron los siguientes errores:"),
                     withCancel, Lines);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return {};
    return form;
}

}  // namespace

// Most tests open the viewer directly through shownViewer and inspect its widgets, with
// TestPrompts standing in for the file chooser and the message boxes. The save tests queue an
// answer in prompts_, trigger the save and then read back which prompts were shown. The last test
// goes the other way round: it installs the real WindowPrompts, calls MuestraTexto and works the
// viewer from a callback while the call is blocked.
class TestViewStringList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void content();
    void buttonsWithCancel();
    void okTakesCancelsPlaceWithoutIt();
    void saveLines();
    void saveCancelled();
    void saveFailureIsShown();
    void windowPromptsShowTheViewer_data();
    void windowPromptsShowTheViewer();

private:
    // Set again by init before each test, and not deleted by this class.
    TestPrompts *prompts_ = nullptr;
};

// Qt Test calls this before every test function and every data row. The save tests count prompts
// from zero, and the last test swaps in other prompts, so the installation cannot be done just
// once.
void TestViewStringList::init() { prompts_ = TestPrompts::install(); }

void TestViewStringList::content()
{
    const auto form = shownViewer(true);
    QVERIFY(form);
    QCOMPARE(form->objectName(), QStringLiteral("FrmViewStringList"));
    QCOMPARE(form->windowTitle(), QStringLiteral("Ver errores..."));
    QCOMPARE(form->lblPrompt()->text(), QStringLiteral("Se produjeron los siguientes errores:"));
    QVERIFY(form->lblPrompt()->font().bold());
    QPlainTextEdit *memo = form->memStrings();
    QVERIFY(memo->isReadOnly());
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // QPlainTextEdit hands its text back with \n between lines, and the final break survives as an
    // empty last line.
    QCOMPARE(memo->toPlainText(),
             QString::fromUtf8("- No se encontró la grabación.\n- Ruta inválida: /mnt/año 2024.\n"));
    // The memo's popup menu is the save action alone, the same action as the small button's.
    QCOMPARE(memo->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(memo->actions(), QList<QAction *>{form->actGuardar()});
    QCOMPARE(form->actGuardar()->text(), QStringLiteral("&Guardar"));
    QCOMPARE(form->btnGuardar()->text(), QStringLiteral("&Guardar"));
    const QStringList faults = ShortcutCheck::Faults(form.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The heading runs across the top, the button sits at the top right, the memo fills the rest.
    const QRect button = form->btnGuardar()->geometry();
    // Geometry is given in the parent's coordinates, so these comparisons mean something only
    // while the widgets share the same origin.
    const QRect memoRect = memo->geometry();
    QVERIFY(button.bottom() < memoRect.top());
    QVERIFY(qAbs(button.right() - memoRect.right()) <= 1);
    QVERIFY(form->lblPrompt()->geometry().left() <= memoRect.left() + 1);
    QVERIFY(memoRect.height() > form->height() / 2);
    QVERIFY(memoRect.width() > form->width() * 3 / 4);
}

void TestViewStringList::buttonsWithCancel()
{
    const auto form = shownViewer(true);
    QVERIFY(form);
    QVERIFY(form->btnCancelar()->isVisible());
    // Distance in pixels between the two left edges, which also fixes OK to the left of Cancel.
    QCOMPARE(form->btnCancelar()->x() - form->btnAceptar()->x(), 87);
    QCOMPARE(form->btnAceptar()->y(), form->btnCancelar()->y());
}

void TestViewStringList::okTakesCancelsPlaceWithoutIt()
{
    const auto withCancel = shownViewer(true);
    const auto withoutCancel = shownViewer(false);
    QVERIFY(withCancel && withoutCancel);
    // Equal window sizes come first, because the button positions compared below could otherwise
    // differ just from the layout having more or less room.
    QCOMPARE(withoutCancel->size(), withCancel->size());
    QVERIFY(!withoutCancel->btnCancelar()->isVisible());
    QVERIFY(withoutCancel->btnAceptar()->isVisible());
    QCOMPARE(withoutCancel->btnAceptar()->geometry(), withCancel->btnCancelar()->geometry());

    // Escape belongs to the Cancel button: without it the viewer stays open.
    QTest::keyClick(withoutCancel->memStrings(), Qt::Key_Escape);
    QVERIFY(withoutCancel->isVisible());
    QTest::keyClick(withCancel->memStrings(), Qt::Key_Escape);
    QVERIFY(!withCancel->isVisible());
    // Closing with Escape must report the same result as pressing Cancel.
    QCOMPARE(withCancel->result(), int(Prompts::mrCancel));
}

void TestViewStringList::saveLines()
{
    const auto form = shownViewer(false);
    QVERIFY(form);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("errores.txt"));
    // The answer has to be queued before the click, since the chooser is asked while the click is
    // being handled.
    prompts_->answer(path);
    QTest::mouseClick(form->btnGuardar(), Qt::LeftButton);

    QCOMPARE(prompts_->shown.size(), 1);
    QCOMPARE(prompts_->shown[0].kind, QStringLiteral("save"));
    QCOMPARE(prompts_->shown[0].caption, QStringLiteral("Guardar en archivo.."));
    QCOMPARE(prompts_->shown[0].heading, QStringLiteral("*.txt|.txt"));
    // The file has the original CRLF breaks, so it cannot simply be the memo's toPlainText, which
    // has only \n.
    QCOMPARE(readFile(path), Lines.toUtf8());
    QVERIFY(form->isVisible());
}

void TestViewStringList::saveCancelled()
{
    const auto form = shownViewer(false);
    QVERIFY(form);
    QTemporaryDir folder;
    form->actGuardar()->trigger();  // the chooser answers nothing
    // Just the chooser was asked: cancelling brings up no error message.
    QCOMPARE(prompts_->shown.size(), 1);
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestViewStringList::saveFailureIsShown()
{
    const auto form = shownViewer(false);
    QVERIFY(form);
    QTemporaryDir folder;
    // The folders no/existe are not created in the new temporary folder, so the file cannot be
    // opened for writing there.
    const QString path = folder.filePath(QStringLiteral("no/existe/errores.txt"));
    prompts_->answer(path);
    form->actGuardar()->trigger();
    // The first entry is the chooser and the second is the error message about the failed write.
    QCOMPARE(prompts_->shown.size(), 2);
    QCOMPARE(prompts_->shown[1].icon, int(Prompts::Icon::Error));
    QVERIFY(prompts_->shown[1].text.startsWith(QStringLiteral("No fue posible guardar el archivo ") + path));
}

void TestViewStringList::windowPromptsShowTheViewer_data()
{
    QTest::addColumn<bool>("withCancel");
    // The object name of the button to press, looked up with findChild while the viewer is open.
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << false << "btnAceptar" << int(Prompts::mrOk);
    QTest::newRow("OK with Cancel shown") << true << "btnAceptar" << int(Prompts::mrOk);
    QTest::newRow("Cancel") << true << "btnCancelar" << int(Prompts::mrCancel);
}

void TestViewStringList::windowPromptsShowTheViewer()
{
    QFETCH(bool, withCancel);
    QFETCH(QString, button);
    QFETCH(int, result);
    // Replaces the TestPrompts from init, so that MuestraTexto opens a real viewer window.
    Prompts::install(std::make_unique<WindowPrompts>());
    QString seenLines;
    QString seenHeading;
    bool cancelShown = false;
    bool missed = false;
    // Must be set up before MuestraTexto, which does not return until the viewer closes. The
    // callback only records what it sees and then clicks. A failing QCOMPARE in it would return
    // from the lambda alone, skip the click and leave the viewer open, so the checks wait until
    // after the call.
    WhenModal<TFrmViewStringList>(
        [&](TFrmViewStringList *form) {
            seenLines = form->memStrings()->toPlainText();
            seenHeading = form->lblPrompt()->text();
            cancelShown = form->btnCancelar()->isVisible();
            form->findChild<QPushButton *>(button)->click();
        },
        &missed);
    const int answer = MuestraTexto(QStringLiteral("Ver errores..."),
                                    QStringLiteral("Se produjeron los siguientes errores:"), withCancel, Lines);
    QCOMPARE(answer, result);
    QVERIFY(!missed);
    QCOMPARE(seenHeading, QStringLiteral("Se produjeron los siguientes errores:"));
    // Works on a copy because replace changes the string in place and Lines is constant.
    QCOMPARE(seenLines, QString(Lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(cancelShown, withCancel);
}

QTEST_MAIN(TestViewStringList)
#include "tst_ViewStringList.moc"

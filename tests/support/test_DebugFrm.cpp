// The developer tools window: its warning, its four buttons and their results, the data set viewer it opens
// above itself, and the grid-layout reset that a base form acts on.

#include "common/ModalWindows.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "db/NvkDBUtils.h"
#include "forms/BtnPanelBaseFrm.h"
#include "forms/DebugToolsLauncher.h"
#include "forms/NvkDBGrid.h"
#include "support/DebugFrm.h"
#include "support/QryBrowserFrm.h"
#include "support/ViewDatasetFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

namespace {

// warning() compares this with the complete text of the prompt, so the CRLF pairs, blanks and
// spelling have to match the program's text character by character.
const QString WarningText = QStringLiteral(
    "P E L I G R O - - - - P E L I G R O - - - - P E L I G R O\r\n\r\n"
    "Estra es una herramienta que debe de ser utilizada única y exclusivamente por los desarrolladores de "
    "Soluciones Norvik y puede inutilizar totalmente el sistema.\r\n\r\n"
    "Si usted no pertenece a Soluciones presione inmediatamente el botón\r\n\r\n"
    "CANCELAR\r\n\r\n"
    "para regresar al sistema de manera segura.\r\n\r\nGracias.");

// Kept as an int; resetGridLayouts() turns it back into Qt::KeyboardModifiers for the key press.
const int Ctrl_Shift_Alt = int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);

// A window with a grid whose layout is kept, and two connections of its own (one connected).
class TFrmHerramientasTest : public TFrmBtnPanelBase {
    Q_OBJECT

public:
    // Builds the form in code, and the object names given here matter: the tests find them again
    // in the lists of the query browser and the viewer and in the settings key of the grid layout.
    // The data set, grid and connections belong to the form and go with it.
    TFrmHerramientasTest(Creation creation, QWidget *Owner, const QString &dbFile)
        : TFrmBtnPanelBase(creation, Owner),
          memDatos(new MemTable(this))
    {
        setObjectName(QStringLiteral("FrmHerramientasTest"));
        setWindowTitle(QStringLiteral("Ventana de prueba"));
        memDatos->setObjectName(QStringLiteral("memDatos"));
        memDatos->setTag(3);
        memDatos->addField(QStringLiteral("ID"), DataSet::ftInteger);
        memDatos->addField(QStringLiteral("Nombre"), DataSet::ftString, 50);
        memDatos->open();
        // Gives the grid three posted rows, 1 with Nombre 1 up to 3 with Nombre 3; the indexes 0
        // and 1 follow the order in which the fields were added.
        for (int i = 1; i <= 3; ++i) {
            memDatos->append();
            memDatos->setValue(0, i);
            memDatos->setValue(1, QStringLiteral("Nombre %1").arg(i));
            memDatos->post();
        }
        // These two names joined by an underscore make up the cxgDatos_dbtvDatos part of the
        // settings key that resetGridLayouts() looks for.
        cxgDatos = new TNvkDBGrid(QStringLiteral("cxgDatos"), QStringLiteral("dbtvDatos"), this);
        cxgDatos->SetDataSet(memDatos);
        InsertClientWidget(cxgDatos, 1);
        auto *propia = new NvkConnection(this);
        propia->setObjectName(QStringLiteral("dbPropia"));
        propia->setProtocol(QStringLiteral("sqlite-3"));
        propia->setDatabase(dbFile);
        propia->connect();
        // Set up like the one above but left unconnected, so that the query browser test can show
        // that an idle connection is not offered.
        auto *apagada = new NvkConnection(this);
        apagada->setObjectName(QStringLiteral("dbApagada"));
        apagada->setProtocol(QStringLiteral("sqlite-3"));
        apagada->setDatabase(dbFile);
        resize(420, 300);
    }

    MemTable *memDatos;
    TNvkDBGrid *cxgDatos;
};

// Waits until the window is really active, since key presses and modal windows depend on it. A
// failure here is recorded, but returns from this helper and not from the test.
void showActive(QWidget *form)
{
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// Gives the first visible viewer or null, so callers check the result. Visibility counts because a
// top-level widget can still exist after it was closed.
TFrmViewDataset *openViewer()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *viewer = qobject_cast<TFrmViewDataset *>(window); viewer && viewer->isVisible())
            return viewer;
    }
    return nullptr;
}

// Keeps the order of the entries, because the tests also check which one comes first.
QStringList chooserItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Whether a click reaches the check box (modal windows block the windows they do not own). The click goes
// through the window system, as the user's does.
bool clickReaches(QCheckBox *box)
{
    // Judges by the effect: a click that arrives changes the check mark, a blocked one leaves it
    // as it was.
    const bool before = box->isChecked();
    // The event goes to the native window, so the box's window has to have been shown and the
    // point is given in window coordinates. Eight pixels from the left at half height lies on the
    // check mark.
    QTest::mouseClick(box->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      box->mapTo(box->window(), QPoint(8, box->height() / 2)));
    const bool reached = box->isChecked() != before;
    // Puts the mark back, so the helper can be used repeatedly on the same box without leaving a
    // change behind.
    if (reached)
        box->setChecked(before);
    return reached;
}

}  // namespace

// ShowDebugTools() does not return while its window is open, so a test queues its steps in a
// ModalScript first, then makes the call, and checks the result and what the steps noted down.
// initTestCase() builds what all tests share, a default connection owned by principal_ and a
// settings folder. init() and cleanup() bring debug mode, the default connection and the prompts
// back to a known state around every test and data row.
class TestDebugFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Grid layouts go to a folder of this run only, apart from other tests running at the same time.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
        appDir_ = TestEnvironment::useTemporaryAppDir();
        // One SQLite file serves the default connection and the two connections of each test form.
        dbFile_ = dbDir_.filePath(QStringLiteral("Config.db"));
        // The default connection is owned by the main window, whose data sets the viewer lists too.
        principal_.setObjectName(QStringLiteral("FrmPrincipal"));
        config_ = new NvkConnection(&principal_);
        config_->setObjectName(QStringLiteral("dbConfig"));
        config_->setProtocol(QStringLiteral("sqlite-3"));
        config_->setDatabase(dbFile_);
        config_->connect();
        auto *memPrincipal = new MemTable(&principal_);
        // The viewer shows this as FrmPrincipal.memPrincipal, owner and name, which
        // viewerOpensUsableAboveTheTools() compares.
        memPrincipal->setObjectName(QStringLiteral("memPrincipal"));
        RegistraHerramientasDesarrollador();
    }

    void init()
    {
        prompts_ = TestPrompts::install();
        SetDebugMode(false);
        SetDefaultConnection(config_);
        // QSettings::remove() takes the keys below the group as well. The first row of
        // resetGridLayouts() stores a layout; without this it would still be there in the second
        // row, which expects none.
        QSettings(QStringLiteral("NORVIK"), NombreProducto()).remove(QStringLiteral("CONFVISUAL"));
    }

    // Qt Test calls this after a failed test too, so a viewer left open by a broken check does not
    // appear in the next test.
    void cleanup()
    {
        SetDefaultConnection(nullptr);
        SetDebugMode(false);
        // The list is a copy, so deleting a window inside the loop does not disturb the iteration.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (qobject_cast<TFrmViewDataset *>(window))
                delete window;
        }
    }

    // The ampersand stands before the same letter in both captions, so Alt+M works the toggle in
    // either state.
    void design_data()
    {
        QTest::addColumn<bool>("debugMode");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("debug mode off") << false << "Activar &modo debug";
        QTest::newRow("debug mode on") << true << "Desactivar &modo debug";
    }

    void design()
    {
        QFETCH(bool, debugMode);
        QFETCH(QString, toggle);
        // Set before the window is built, since the toggle's caption depends on the mode.
        SetDebugMode(debugMode);
        TFrmDebug form(nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("P E L I G R O - - - P E L I G R O"));
        // Top to bottom.
        QStringList captions;
        // Starts below zero so that a first button at y = 0 passes; from then on each button must
        // lie lower than the one before.
        int lastTop = -1;
        for (const char *name : {"btnQueryBrowser", "btnVerDataset", "btnResetGrid", "btnModoDebug", "btnCerrar"}) {
            auto *button = form.findChild<QPushButton *>(QLatin1String(name));
            QVERIFY(button);
            QVERIFY(button->y() > lastTop);
            QVERIFY(button->width() >= button->sizeHint().width() + 20);  // room around the caption
            lastTop = button->y();
            captions << button->text();
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("&Query Browser"), QStringLiteral("Ver &dataset de la forma"),
                                        QStringLiteral("&Resetear Ini de propiedades de grid"), toggle,
                                        QStringLiteral("&Cerrar")}));
        // Fixed border.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // Pictures are saved when the variable names a folder, as Debug-0.png for the row with
        // debug mode off and Debug-1.png for the other. Without it the test writes nothing.
        const QString folder = qEnvironmentVariable("FIDELOS_GRAB_DIR");
        if (!folder.isEmpty())
            form.grab().save(folder + QStringLiteral("/Debug-%1.png").arg(debugMode));
        // Without a form to inspect there is no data set to see.
        QVERIFY(!form.findChild<QPushButton *>(QStringLiteral("btnVerDataset"))->isEnabled());
        // Building the window directly gives no warning, even with debug mode off; that prompt
        // comes from ShowDebugTools().
        QVERIFY(prompts_->shown.isEmpty());
    }

    // Each button has an Alt key of its own, the debug toggle under either caption.
    void everyButtonHasItsOwnAltKey()
    {
        // A new window for each mode, because the two toggle captions could clash with different
        // buttons.
        for (const bool debugMode : {false, true}) {
            SetDebugMode(debugMode);
            TFrmDebug form(nullptr);
            const QStringList faults = ShortcutCheck::Faults(&form);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        }
    }

    // In the last row the prepared answer is a refusal. If the warning appeared in debug mode
    // after all, the window would stay closed and the checks on the prompt and on the window would
    // both notice.
    void warning_data()
    {
        QTest::addColumn<bool>("debugMode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("shown");
        QTest::newRow("declined") << false << int(Prompts::mrCancel) << true << false;
        QTest::newRow("accepted") << false << int(Prompts::mrOk) << true << true;
        QTest::newRow("debug mode: no warning") << true << int(Prompts::mrCancel) << false << true;
    }

    void warning()
    {
        QFETCH(bool, debugMode);
        QFETCH(int, answer);
        QFETCH(bool, warned);
        QFETCH(bool, shown);
        SetDebugMode(debugMode);
        prompts_->answer(answer);
        ModalScript script;
        // When the warning is declined the window does not open and this step stays queued, which
        // is why the test counts the steps that ran and does not ask for finished().
        script.when(QStringLiteral("FrmDebug"), [](QWidget *w) { ModalScript::click(w, QStringLiteral("btnCerrar")); });
        // Cancel comes back in every row, from the declined warning as well as from the Cerrar
        // button, so the result alone cannot tell them apart; the two counts below do.
        QCOMPARE(ShowDebugTools(nullptr), int(Prompts::mrCancel));
        QCOMPARE(script.ran.size(), shown ? 1 : 0);
        QCOMPARE(prompts_->shown.size(), warned ? 1 : 0);
        if (warned) {
            const TestPrompts::Shown &box = prompts_->shown[0];
            QCOMPARE(box.kind, QStringLiteral("message"));
            QCOMPARE(box.text, WarningText);
            QCOMPARE(box.icon, int(Prompts::Icon::Error));
            QCOMPARE(box.buttons, int(Prompts::Ok | Prompts::Cancel));
        }
    }

    // The reset has a result of its own, 10. The toggle closes the window with mrNone. An empty
    // button name stands for the Escape key, which has to give the same result as Cerrar.
    void buttonResults_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("Cerrar") << "btnCerrar" << int(Prompts::mrCancel);
        QTest::newRow("Resetear Ini de propiedades de grid") << "btnResetGrid" << 10;
        QTest::newRow("debug toggle") << "btnModoDebug" << int(Prompts::mrNone);
        QTest::newRow("Escape") << "" << int(Prompts::mrCancel);
    }

    void buttonResults()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        // Debug mode avoids the warning, so the window opens at once and no answer has to be
        // prepared.
        SetDebugMode(true);
        ModalScript script;
        script.when(QStringLiteral("FrmDebug"), [button](QWidget *w) {
            if (button.isEmpty())
                QTest::keyClick(w, Qt::Key_Escape);
            else
                ModalScript::click(w, button);
        });
        QCOMPARE(ShowDebugTools(nullptr), result);
        QVERIFY(script.finished());
    }

    void toggleSwitchesDebugMode()
    {
        // Off: the warning is accepted, the toggle reads "Activar" and switches debug mode on.
        prompts_->answer(int(Prompts::mrOk));
        QString caption;
        ModalScript script;
        // Reads the caption before the click, as the click closes the window. The lambda writes to
        // a local of the test and is queued twice, once for each direction.
        auto pressToggle = [&caption](QWidget *w) {
            caption = w->findChild<QPushButton *>(QStringLiteral("btnModoDebug"))->text();
            ModalScript::click(w, QStringLiteral("btnModoDebug"));
        };
        script.when(QStringLiteral("FrmDebug"), pressToggle);
        QCOMPARE(ShowDebugTools(nullptr), int(Prompts::mrNone));
        QCOMPARE(caption, QStringLiteral("Activar &modo debug"));
        QVERIFY(IsDebugMode());
        QCOMPARE(prompts_->shown.size(), 1);

        // On: no warning, the toggle reads "Desactivar" and switches it off again.
        script.when(QStringLiteral("FrmDebug"), pressToggle);
        QCOMPARE(ShowDebugTools(nullptr), int(Prompts::mrNone));
        QCOMPARE(caption, QStringLiteral("Desactivar &modo debug"));
        QVERIFY(!IsDebugMode());
        // Still the one prompt from the first opening: with debug mode on, the second one went
        // without a warning.
        QCOMPARE(prompts_->shown.size(), 1);
    }

    // Three steps run across two nested windows. The click on btnQueryBrowser in the tools opens
    // the browser, whose step reads the list and closes it; the tools are then the active modal
    // window again and the last step closes them.
    void queryBrowserGetsTheFormsConnections()
    {
        SetDebugMode(true);
        const auto form = TFrmBase::Create<TFrmHerramientasTest>(nullptr, dbFile_);
        showActive(form.get());
        QStringList listed;
        QString chosen;
        ModalScript script;
        script.when(QStringLiteral("FrmDebug"),
                    [](QWidget *w) { ModalScript::click(w, QStringLiteral("btnQueryBrowser")); });
        script.when(QStringLiteral("FrmQryBrowser"), [&](QWidget *w) {
            // The cast relies on the object name the step waited for, as ModalScript hands over a
            // plain QWidget.
            auto *browser = static_cast<TFrmQryBrowser *>(w);
            listed = chooserItems(browser->cboConnection());
            chosen = browser->cboConnection()->currentText();
            ModalScript::click(w, QStringLiteral("btnCerrar"));
        });
        script.when(QStringLiteral("FrmDebug"), [](QWidget *w) { ModalScript::click(w, QStringLiteral("btnCerrar")); });
        QCOMPARE(ShowDebugTools(form.get()), int(Prompts::mrCancel));
        QVERIFY(script.finished());
        // The default connection first and chosen; the form's connected connection; not the idle one.
        QCOMPARE(listed, (QStringList{QStringLiteral("dbConfig"), QStringLiteral("dbPropia")}));
        QCOMPARE(chosen, QStringLiteral("dbConfig"));
    }

    void viewerOpensUsableAboveTheTools()
    {
        SetDebugMode(true);
        auto form = TFrmBase::Create<TFrmHerramientasTest>(nullptr, dbFile_);
        // The calling window is itself modal, as the program's dialogs are.
        form->setWindowModality(Qt::ApplicationModal);
        showActive(form.get());
        // Becomes null by itself when the viewer is deleted, which the end of the test uses to see
        // that it went with the form.
        QPointer<TFrmViewDataset> viewer;
        QStringList listed;
        bool usableWhileToolsOpen = false;
        bool otherWindowBlocked = false;
        // A window without an owner serves as the counterpart: it must be blocked at the moments
        // when the viewer must not be.
        QCheckBox stranger(QStringLiteral("otra ventana"));
        stranger.show();
        ModalScript script;
        script.when(QStringLiteral("FrmDebug"), [&](QWidget *w) {
            ModalScript::click(w, QStringLiteral("btnVerDataset"));
            // The viewer is modeless, so the click returns while it is open and it can be tried
            // out with the tools still there.
            viewer = openViewer();
            if (viewer) {
                QVERIFY(QTest::qWaitForWindowExposed(viewer));
                listed = chooserItems(viewer->cboDebug());
                usableWhileToolsOpen = clickReaches(viewer->chkReadOnly());
            }
            otherWindowBlocked = !clickReaches(&stranger);
            ModalScript::click(w, QStringLiteral("btnCerrar"));
        });
        QCOMPARE(ShowDebugTools(form.get()), int(Prompts::mrCancel));
        QVERIFY(viewer);
        QVERIFY(viewer->Modeless());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Ver dataset de la forma: Ventana de prueba"));
        // The main window's data set carries its owner's name, while the one of the inspected form
        // is listed by its name alone.
        QCOMPARE(listed, (QStringList{QStringLiteral("FrmPrincipal.memPrincipal"), QStringLiteral("memDatos")}));
        QVERIFY(otherWindowBlocked);
        QVERIFY(usableWhileToolsOpen);
        // Still usable after the tools closed, above the modal calling window.
        QVERIFY(clickReaches(viewer->chkReadOnly()));
        // The tools are closed by now, so what blocks this window is the modality of the calling
        // form.
        QVERIFY(!clickReaches(&stranger));
        // It goes with the form it shows.
        form.reset();
        QVERIFY(viewer.isNull());
    }

    void resetGridLayouts_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("tools closed: the layout is stored") << false;
        QTest::newRow("grid reset: nothing is stored") << true;
    }

    // Opens the tools with the key combination, as a user would, instead of calling
    // ShowDebugTools(). The two rows differ in the button pressed there, and the settings show the
    // effect once the form closes.
    void resetGridLayouts()
    {
        QFETCH(bool, reset);
        SetDebugMode(true);
        const auto form = TFrmBase::Create<TFrmHerramientasTest>(nullptr, dbFile_);
        showActive(form.get());
        ModalScript script;
        script.when(QStringLiteral("FrmDebug"), [reset](QWidget *w) {
            ModalScript::click(w, reset ? QStringLiteral("btnResetGrid") : QStringLiteral("btnCerrar"));
        });
        // Were the same keys to open the tools again, this step would close them.
        script.when(QStringLiteral("FrmDebug"), [](QWidget *w) { ModalScript::click(w, QStringLiteral("btnCerrar")); });
        form->cxgDatos->setFocus();
        // The tools are modal, so this returns after the first step has closed them again. One
        // step run means the keys opened them once.
        QTest::keyClick(form->cxgDatos, Qt::Key_D, Qt::KeyboardModifiers(Ctrl_Shift_Alt));
        QCOMPARE(script.ran.size(), 1);
        QCOMPARE(form->LayoutsReset(), reset);
        // Changes a column width after the tools have closed, so that the form has a layout of its
        // own to store, or to leave out after a reset.
        form->cxgDatos->horizontalHeader()->resizeSection(1, 170);
        const QString key = form->LayoutsGroup() + QStringLiteral("/cxgDatos_dbtvDatos/Columns/size");
        // The layout is written when the form closes, so the settings can be checked from here on.
        form->done(Prompts::mrOk);
        // Values set earlier in the same process are visible to a new QSettings object even before
        // they reach the disk.
        QCOMPARE(QSettings(QStringLiteral("NORVIK"), NombreProducto()).contains(key), !reset);
    }

private:
    QTemporaryDir settingsDir_;
    std::unique_ptr<QTemporaryDir> appDir_;
    // Declared before principal_, so it is destroyed after it: the default connection goes first
    // and the folder with its database file last.
    QTemporaryDir dbDir_;
    QString dbFile_;
    QObject principal_;
    // Belongs to principal_ and is not deleted here; cleanup() just withdraws it as the default
    // connection and init() sets it again.
    NvkConnection *config_ = nullptr;
    TestPrompts *prompts_ = nullptr;
};

// The .moc include serves both classes with Q_OBJECT in this source, the test form and the test
// class, and so has to come after them.
QTEST_MAIN(TestDebugFrm)
#include "test_DebugFrm.moc"

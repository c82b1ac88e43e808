// The hidden gestures that open the developer tools: the report window's bottom panel corner, the base
// forms' corner and Ctrl+Shift+Alt+D. Outside debug mode they open the tools only after the configured
// access code was typed; without a configured code only debug mode opens them.

#include "common/ModalWindows.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "core/nvkDebugUtils.h"
#include "db/MemTable.h"
#include "forms/OkCancelFrm.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"
#include "reports/FidelosFrm.h"
#include "support/DebugFrm.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Has the same seven characters in number as the wrong code typed in the table below, so a check
// of the length alone would not tell the two apart.
const QString Code = QStringLiteral("Zx9#41q");
const int Ctrl_Shift_Alt = int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);

// A bare OK/Cancel form that adds nothing of its own: the button panel and btnAceptar it inherits
// are what the gestures act on.
class TFrmGestosTest : public TFrmOKCancel {
    Q_OBJECT

public:
    TFrmGestosTest(Creation creation, QWidget *Owner) : TFrmOKCancel(creation, Owner)
    {
        setObjectName(QStringLiteral("FrmGestosTest"));
        resize(400, 250);
    }
};

// A failed QVERIFY returns only from this helper. The failure is recorded, but the calling test
// goes on.
void showActive(QWidget *form)
{
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

}  // namespace

class TestDeveloperAccess : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The application directory is replaced before anything else, because gesture() writes the
    // access code to the ini file found through AppContext. The one-row table is there for the
    // report to be built on.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        appDir_ = TestEnvironment::useTemporaryAppDir();
        RegistraHerramientasDesarrollador();
        estaciones_.addField(QStringLiteral("ID"), DataSet::ftInteger);
        estaciones_.addField(QStringLiteral("Nombre"), DataSet::ftString, 50);
        estaciones_.open();
        estaciones_.append();
        estaciones_.setValue(0, 1);
        estaciones_.setValue(1, QStringLiteral("Estación Uno"));
        estaciones_.post();
    }

    void init() { prompts_ = TestPrompts::install(); }

    // Debug mode outlives a test row, and cleanup() runs even after a failed check, so no row
    // passes it on to the next.
    void cleanup() { SetDebugMode(false); }

    // Crosses four gestures with four cases into 16 rows. The click at (11,5) lies outside the
    // corner, so its rows expect neither question nor tools: "right code" has true, true in the
    // table but becomes false, false there.
    void gesture_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<bool>("debugMode");
        QTest::addColumn<QString>("typed");  // empty: nothing typed
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("opened");
        struct Case {
            const char *name;
            QString configured;
            bool debugMode;
            QString typed;
            bool asks;
            bool opens;
        };
        const Case cases[] = {
            {"wrong code", Code, false, QStringLiteral("1234567"), true, false},
            {"right code", Code, false, Code, true, true},
            {"no code configured", QString(), false, QString(), false, false},
            {"debug mode", Code, true, QString(), false, true},
        };
        for (const char *gesture :
             {"report panel (5,5)", "report panel (11,5)", "base form corner", "Ctrl+Shift+Alt+D"}) {
            const bool outside = QLatin1String(gesture) == QLatin1String("report panel (11,5)");
            for (const Case &c : cases) {
                QTest::addRow("%s, %s", gesture, c.name) << QString::fromLatin1(gesture) << c.configured << c.debugMode
                                                         << c.typed << (c.asks && !outside) << (c.opens && !outside);
            }
        }
    }

    void gesture()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, configured);
        QFETCH(bool, debugMode);
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        QFETCH(bool, opened);
        // Written for each row, also when no code is configured, because the ini file is shared
        // and would still hold the code of the row before.
        IniFile(AppContext::iniPath())
            .writeString(QStringLiteral("CONFIG"), QStringLiteral("DeveloperAccessCode"), configured);
        SetDebugMode(debugMode);
        if (!typed.isEmpty())
            prompts_->answer(typed);
        // Outside debug mode the tools warn first; the warning is accepted so that they open.
        prompts_->answer(int(Prompts::mrOk));
        // The script has to be ready before the gesture, since the tools open while the gesture is
        // still being handled. It notes which form they inspect and closes them with their own
        // button so that the test can go on.
        ModalScript script;
        QPointer<QWidget> inspected;
        script.when(QStringLiteral("FrmDebug"), [&inspected](QWidget *w) {
            inspected = static_cast<TFrmDebug *>(w)->InspectedForm();
            ModalScript::click(w, QStringLiteral("btnCerrar"));
        });

        // Both owners live to the end of the function, so the form is still there when its address
        // is compared with the inspected one.
        QWidget *caller = nullptr;
        std::unique_ptr<TfrmFidelos> report;
        std::unique_ptr<TFrmGestosTest> form;
        if (gesture.startsWith(QLatin1String("report"))) {
            report = std::make_unique<TfrmFidelos>(nullptr, nullptr, &estaciones_, 40);
            report->resize(1000, 600);
            showActive(report.get());
            auto *panel = report->findChild<QWidget *>(QStringLiteral("pnlBotones"));
            QVERIFY(panel);
            const QPoint at = gesture.contains(QLatin1String("(5,5)")) ? QPoint(5, 5) : QPoint(11, 5);
            // mouseClick() sends the event straight to the panel, even where a child covers it.
            // This check makes sure that a real click at that point would reach the panel too.
            QCOMPARE(panel->childAt(at), nullptr);
            QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, at);
            caller = report.get();
        } else {
            form = TFrmBase::Create<TFrmGestosTest>(nullptr);
            showActive(form.get());
            if (gesture == QLatin1String("base form corner")) {
                // The base form wants a double click in its corner, where the report takes a
                // single one.
                QTest::mouseDClick(form->pnlBotones(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            } else {
                // The combination goes to a focused button, not to the form, so it must work from
                // a child control.
                form->btnAceptar()->setFocus();
                QTest::keyClick(form->btnAceptar(), Qt::Key_D, Qt::KeyboardModifiers(Ctrl_Shift_Alt));
            }
            caller = form.get();
        }

        // The warning may be among the recorded prompts as well, so the password question is
        // looked for by its kind.
        bool wasAsked = false;
        for (const TestPrompts::Shown &shown : std::as_const(prompts_->shown)) {
            if (shown.kind == QLatin1String("password")) {
                wasAsked = true;
                QCOMPARE(shown.caption, QStringLiteral("Insert password"));
                QCOMPARE(shown.text, QStringLiteral("Insert code:"));
            }
        }
        QCOMPARE(wasAsked, asked);
        // Once, also when the combination's key release travels on after the tools closed.
        QCOMPARE(script.ran.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(inspected.data(), caller);
    }

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    MemTable estaciones_;
    TestPrompts *prompts_ = nullptr;
};

QTEST_MAIN(TestDeveloperAccess)
#include "test_DeveloperAccess.moc"

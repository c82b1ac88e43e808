// An action or button connected with connectAction: whatever its handler throws is shown to the user as an
// error and never leaves the slot; a handler that succeeds shows nothing.

#include "common/TestPrompts.h"
#include "core/ActionHandler.h"
#include "platform/Errors.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>
#include <stdexcept>

namespace {

// A window whose handler is a member function.
class Window : public QWidget {
public:
    // Throws on each call, so the one text expected in memberHandler can come from this error
    // alone.
    void fail() { throw EDatabaseError(QStringLiteral("sin conexión")); }
};

}  // namespace

// Connects handlers through connectAction, fires the signals directly and compares the texts
// gathered by TestPrompts. The cases cover lambdas and a member function, the kinds of thrown
// value, and the lifetime of the context object, which decides whether a handler still runs.
class TestActionHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handlerErrorsAreShown_data()
    {
        QTest::addColumn<int>("thrown");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing") << 0 << QStringList();
        QTest::newRow("our own error: its message") << 1 << QStringList{"No se pudo leer"};
        QTest::newRow("a standard error: its text") << 2 << QStringList{"fuera de rango"};
        // An int carries no message, so a fixed text is expected in its place.
        QTest::newRow("anything else") << 3 << QStringList{"Error inesperado."};
    }

    void handlerErrorsAreShown()
    {
        QFETCH(int, thrown);
        QFETCH(QStringList, shown);
        TestPrompts *prompts = TestPrompts::install();
        QWidget window;
        QAction action(&window);
        QPushButton button(&window);
        int runs = 0;
        // With thrown at 0 no case matches and the handler returns normally; runs is raised before
        // the throw, so failing calls are counted too.
        const auto handler = [&] {
            ++runs;
            switch (thrown) {
            case 1: throw EInOutError(QStringLiteral("No se pudo leer"));
            case 2: throw std::out_of_range("fuera de rango");
            case 3: throw 42;
            }
        };
        connectAction(&action, &QAction::triggered, &window, handler);
        connectAction(&button, &QPushButton::clicked, &window, handler);
        action.trigger();
        button.click();
        QCOMPARE(runs, 2);
        // One list for the action and one for the button: row 1 expects "No se pudo leer" twice,
        // row 0 nothing at all.
        QCOMPARE(prompts->texts(), shown + shown);
    }

    void memberHandler()
    {
        TestPrompts *prompts = TestPrompts::install();
        Window window;
        QAction action(&window);
        connectAction(&action, &QAction::triggered, &window, &Window::fail);
        action.trigger();
        QCOMPARE(prompts->texts(), QStringList{"sin conexión"});
    }

    void noHandlerOnceTheWindowIsGone()
    {
        TestPrompts *prompts = TestPrompts::install();
        QAction action;
        int runs = 0;
        {
            // The inner scope destroys the window while the parentless action lives on, so the
            // second trigger has to find the connection gone and leave runs at 1.
            QWidget window;
            connectAction(&action, &QAction::triggered, &window, [&] { ++runs; });
            action.trigger();
        }
        action.trigger();
        QCOMPARE(runs, 1);
        QVERIFY(prompts->texts().isEmpty());
    }
};

QTEST_MAIN(TestActionHandler)
#include "test_ActionHandler.moc"

// Offering an error list: asked first or shown at once, blank lists shown not at all.

#include "common/TestPrompts.h"
#include "db/MuestraErrores.h"

#include <QtTest>

// Pins down the return values and the boxes of MuestraErrores and MuestraListaErrores. TestPrompts
// stands in for the user: a test queues the answers first, makes the call, then inspects the boxes
// recorded in shown. Answers are used up in the order they were queued, so that order must follow
// the order of the boxes.
class TestMuestraErrores : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before each test function, so every case starts from a new install().
    void init() { prompts = TestPrompts::install(); }

    void muestraErroresBlankShowsNothing()
    {
        // Blanks, tabs and line ends alone count as no errors: the result is 0 and even the
        // question is left out.
        QCOMPARE(MuestraErrores(QStringLiteral("  \r\n\t "), QStringLiteral("¿Desea verlos?"),
                                QStringLiteral("Ver errores..."), false, QStringLiteral("Encabezado")),
                 0);
        QVERIFY(prompts->shown.isEmpty());
    }

    void muestraErroresAnsweredNo()
    {
        prompts->answer(Prompts::mrNo);
        const QString pregunta = QStringLiteral("Ocurrieron errores al realizar la operación. ¿Desea verlos?");
        // Declining gives 2, which callers can tell from the 0 of an empty list.
        QCOMPARE(MuestraErrores(QStringLiteral("- Uno."), pregunta, QStringLiteral("Ver errores..."), false,
                                QStringLiteral("Se produjeron los siguientes errores:")),
                 2);
        QCOMPARE(prompts->shown.size(), 1);
        const TestPrompts::Shown &box = prompts->shown.constFirst();
        QCOMPARE(box.kind, QStringLiteral("message"));
        QCOMPARE(box.text, pregunta);
        QCOMPARE(box.icon, int(Prompts::Icon::Error));
        QCOMPARE(box.buttons, Prompts::Yes | Prompts::No);
    }

    void muestraErroresAnsweredYesShowsText()
    {
        prompts->answer(Prompts::mrYes);
        // The second answer is for the viewer, and its code is what the call returns; the Yes is
        // consumed by the question.
        prompts->answer(Prompts::mrOk);
        const QString errores = QStringLiteral("- Uno.\r\n- Dos.\r\n");
        QCOMPARE(MuestraErrores(errores, QStringLiteral("¿Desea verlos?"), QStringLiteral("Ver errores..."), true,
                                QStringLiteral("Se produjeron los siguientes errores:")),
                 int(Prompts::mrOk));
        QCOMPARE(prompts->shown.size(), 2);
        const TestPrompts::Shown &list = prompts->shown.at(1);
        QCOMPARE(list.kind, QStringLiteral("text"));
        QCOMPARE(list.caption, QStringLiteral("Ver errores..."));
        QCOMPARE(list.heading, QStringLiteral("Se produjeron los siguientes errores:"));
        QCOMPARE(list.text, errores);
        QCOMPARE(list.buttons, int(Prompts::Cancel));  // ConCancelar reached the viewer
    }

    void muestraErroresWithoutQuestionShowsTextAtOnce()
    {
        prompts->answer(Prompts::mrCancel);
        QCOMPARE(MuestraErrores(QStringLiteral("- Uno."), QString(), QStringLiteral("Ver errores..."), true,
                                QStringLiteral("Se produjeron los siguientes errores:")),
                 int(Prompts::mrCancel));
        QCOMPARE(prompts->shown.size(), 1);
        QCOMPARE(prompts->shown.constFirst().kind, QStringLiteral("text"));
        QCOMPARE(prompts->shown.constFirst().text, QStringLiteral("- Uno."));
    }

    void muestraListaErrores()
    {
        // An empty list behaves like blank text.
        QCOMPARE(MuestraListaErrores({}, QString(), QStringLiteral("T"), false, QStringLiteral("E")), 0);
        QVERIFY(prompts->shown.isEmpty());
        QCOMPARE(MuestraListaErrores({QStringLiteral("- Uno."), QStringLiteral("- Dos.")}, QString(),
                                     QStringLiteral("T"), false, QStringLiteral("E")),
                 int(Prompts::mrOk));
        QCOMPARE(prompts->shown.size(), 1);
        // Each entry gets its own CRLF, the last one included.
        QCOMPARE(prompts->shown.constFirst().text, QStringLiteral("- Uno.\r\n- Dos.\r\n"));
        QCOMPARE(prompts->shown.constFirst().buttons, 0);
    }

private:
    // Points to what install() returned; nothing here deletes it.
    TestPrompts *prompts = nullptr;
};

QTEST_MAIN(TestMuestraErrores)
#include "test_MuestraErrores.moc"

// The message boxes of a real run: their caption is never cut by the title bar; a question with several
// answers shows them in order beside Cancelar, the first one the default, each with an Alt key of its own.

#include "common/ModalWindows.h"
#include "platform/Mnemonics.h"
#include "platform/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Real message boxes are opened and answered from inside their own modal loop. Each test first
// arms WhenModal with a callback, then makes the call that blocks until the callback has closed
// the box, and only then compares what was noted in local variables. The label test needs no box
// and calls WithMnemonics directly.
class TestQtPrompts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captionFitsTheBox_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("program name over a short text") << ""
                                                        << "El reporte fué generado.";
        QTest::newRow("long caption, one word") << "Posibles estaciones repetidas con nombres parecidos"
                                                << "Sí";
    }
    void captionFitsTheBox()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QApplication::setApplicationName(QStringLiteral("Reportes Ondara"));
        int width = 0;
        int needed = 0;
        bool missed = false;
        // Must come before messageBox, which does not return while the box is open. Checks wait
        // until after the call, since a failed one inside the callback would leave only the
        // callback.
        WhenModal<QMessageBox>(
            [&](QMessageBox *box) {
                width = box->width();
                // The title's text width plus 100 pixels for the rest of the title bar: a title
                // 300 pixels wide asks for a box of at least 400.
                needed = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100;
                box->buttons().constFirst()->click();
            },
            &missed);
        QtPrompts prompts;
        QCOMPARE(prompts.messageBox(Prompts::Icon::Information, caption, text, Prompts::Ok), int(Prompts::mrOk));
        QVERIFY(!missed);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // Answers named when the question is asked get the first free letter, a word's first letter preferred.
    void answersGetTheirOwnAltKeys_data()
    {
        QTest::addColumn<QStringList>("etiquetas");
        QTest::addColumn<QStringList>("esperadas");
        // C is already marked in "&Cancelar", though that label comes last, so "Conservar ambos"
        // moves on to the start of its second word.
        QTest::newRow("word starts") << QStringList{"Omitir", "Conservar ambos", "&Cancelar"}
                                     << QStringList{"&Omitir", "Conservar &ambos", "&Cancelar"};
        // The marked e is left alone, which leaves R free for "Repetir".
        QTest::newRow("a marked label keeps its key")
            << QStringList{"Re&emplazar", "Repetir"} << QStringList{"Re&emplazar", "&Repetir"};
        // A literal "&" is doubled so that it is displayed. The first label takes A, and as case
        // does not count, "a" gets no key.
        QTest::newRow("a literal & stays one") << QStringList{"A & B", "a"} << QStringList{"&A && B", "a"};
        // The first two labels use up a and b; the third is returned unmarked rather than sharing
        // a key.
        QTest::newRow("no letter left") << QStringList{"ab", "ba", "ab"} << QStringList{"&ab", "&ba", "ab"};
    }
    void answersGetTheirOwnAltKeys()
    {
        QFETCH(QStringList, etiquetas);
        QFETCH(QStringList, esperadas);
        QCOMPARE(WithMnemonics(etiquetas), esperadas);
    }

    void choiceAnswers_data()
    {
        QTest::addColumn<QString>("gesto");  // the button clicked, or a key
        QTest::addColumn<int>("respuesta");
        // The answer is the position in the list passed to askChoice, counted from 0; -1 stands
        // for Cancelar and for Escape.
        QTest::newRow("first") << "&Omitir" << 0;
        QTest::newRow("second") << "Conservar &ambos" << 1;
        QTest::newRow("third") << "&Reemplazar" << 2;
        QTest::newRow("Cancelar") << "&Cancelar" << -1;
        QTest::newRow("Alt key of the second") << "Alt+A" << 1;
        QTest::newRow("Alt key of Cancelar") << "Alt+C" << -1;
        QTest::newRow("Enter takes the first") << "Enter" << 0;
        QTest::newRow("Escape cancels") << "Escape" << -1;
    }
    void choiceAnswers()
    {
        QFETCH(QString, gesto);
        QFETCH(int, respuesta);
        QStringList textos;
        QString predeterminado;
        bool missed = false;
        WhenModal<QMessageBox>(
            [&](QMessageBox *box) {
                QList<QAbstractButton *> botones = box->findChildren<QAbstractButton *>();
                // The order of child objects need not be that on screen, so the buttons are sorted
                // by their horizontal position.
                std::sort(botones.begin(), botones.end(),
                          [](QAbstractButton *a, QAbstractButton *b) { return a->x() < b->x(); });
                for (QAbstractButton *boton : botones)
                    textos << boton->text();
                predeterminado = box->defaultButton() ? box->defaultButton()->text() : QString();
                if (gesto == QLatin1String("Enter") || gesto == QLatin1String("Escape")) {
                    QTest::keyClick(box, gesto == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
                    // Leaves before the click loop: the key has already answered the box.
                    return;
                }
                if (gesto.startsWith(QLatin1String("Alt+"))) {
                    QTest::keySequence(box, QKeySequence(gesto));
                    return;
                }
                for (QAbstractButton *boton : botones) {
                    if (boton->text() == gesto)
                        boton->click();
                }
            },
            &missed);
        QtPrompts prompts;
        QCOMPARE(prompts.askChoice(
                     Prompts::Icon::Question, QString(), QStringLiteral("¿Qué hacer con los que ya existen?"),
                     {QStringLiteral("Omitir"), QStringLiteral("Conservar ambos"), QStringLiteral("Reemplazar")}),
                 respuesta);
        QVERIFY(!missed);
        // Cancelar is not among the labels passed in; askChoice adds it, and its C makes
        // "Conservar ambos" use A.
        QCOMPARE(textos, (QStringList{"&Omitir", "Conservar &ambos", "&Reemplazar", "&Cancelar"}));
        QCOMPARE(predeterminado, QStringLiteral("&Omitir"));
    }
};

QTEST_MAIN(TestQtPrompts)
#include "test_QtPrompts.moc"

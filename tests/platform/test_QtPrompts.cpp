// The message boxes of a real run: their caption is never cut by the title bar.

#include "platform/QtPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TestQtPrompts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void captionFitsTheBox_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("program name over a short text") << "" << "El reporte fué generado.";
        QTest::newRow("long caption, one word") << "Posibles estaciones repetidas con nombres parecidos" << "Sí";
    }
    void captionFitsTheBox()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QApplication::setApplicationName(QStringLiteral("Reportes Ondara"));
        int width = 0;
        int needed = 0;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            width = box->width();
            needed = box->fontMetrics().horizontalAdvance(box->windowTitle()) + 100;
            box->buttons().constFirst()->click();
        });
        QtPrompts prompts;
        QCOMPARE(prompts.messageBox(Prompts::Icon::Information, caption, text, Prompts::Ok), int(Prompts::mrOk));
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }
};

QTEST_MAIN(TestQtPrompts)
#include "test_QtPrompts.moc"

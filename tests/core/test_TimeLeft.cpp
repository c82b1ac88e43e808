// The time left of long work at the pace so far, as the progress window and the command line tell it.

#include "core/TimeLeft.h"

#include <QTest>

// Feeds rows of position, maximum and elapsed milliseconds to both functions and checks the
// seconds and the Spanish text expected for the same row; -1 seconds goes with an empty text.
class TestTimeLeft : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void atThePaceSoFar_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing done yet") << 0LL << 10LL << 5000LL << -1LL << QString();
        QTest::newRow("less than a second measured") << 5LL << 10LL << 999LL << -1LL << QString();
        QTest::newRow("half done in ten seconds") << 5LL << 10LL << 10000LL << 10LL << QStringLiteral("faltan 0:00:10");
        // Seven parts remain at a third of a second each: 7 x 1000 / 3 = 2333 ms, rounded up to 3
        // s.
        QTest::newRow("a part of a second counts whole")
            << 3LL << 10LL << 1000LL << 3LL << QStringLiteral("faltan 0:00:03");
        // 999 parts at 60 s each make 59940 s, which is 16 hours and 39 minutes.
        QTest::newRow("hours") << 1LL << 1000LL << 60000LL << 59940LL << QStringLiteral("faltan 16:39:00");
        // Bytes multiplied by milliseconds reach 1.8e15 here, far past 32 bits, so the arithmetic
        // needs 64.
        QTest::newRow("bytes of a large download")
            << 500000000LL << 1000000000LL << 3600000LL << 3600LL << QStringLiteral("faltan 1:00:00");
        QTest::newRow("all done") << 10LL << 10LL << 5000LL << -1LL << QString();
        QTest::newRow("past the maximum") << 12LL << 10LL << 5000LL << -1LL << QString();
    }

    void atThePaceSoFar()
    {
        QFETCH(qint64, position);
        QFETCH(qint64, maximum);
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(SecondsLeft(position, maximum, elapsedMs), seconds);
        QCOMPARE(TimeLeftText(position, maximum, elapsedMs), text);
    }
};

QTEST_GUILESS_MAIN(TestTimeLeft)
#include "test_TimeLeft.moc"

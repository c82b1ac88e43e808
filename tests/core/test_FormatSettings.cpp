// Lengths shown as signed hours, minutes and seconds rounded to the nearest second, also those a time of day
// cannot hold.

#include "core/FormatSettings.h"

#include <QtTest>

// Feeds milliseconds to TextoDuracion and compares the text. The rows pin three rules: halves
// round away from zero, the sign follows the rounded value, and the hours run on past 24.
class TestFormatSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textoDuracion_data()
    {
        // The values below are written as qint64(...) because a row's type has to match its column
        // exactly.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nothing") << qint64(0) << "00:00:00";
        QTest::newRow("a spot of 30.4 s: to the nearest second") << qint64(30400) << "00:00:30";
        QTest::newRow("a spot of 30.383 s") << qint64(30383) << "00:00:30";
        QTest::newRow("half a second rounds up") << qint64(30500) << "00:00:31";
        QTest::newRow("just under half") << qint64(30499) << "00:00:30";
        QTest::newRow("an overlap of 6 s") << qint64(-6000) << "-00:00:06";
        // Rounds to zero seconds and so loses its sign; one millisecond more, in the next row,
        // gives -1 second.
        QTest::newRow("less than half a second back") << qint64(-499) << "00:00:00";
        QTest::newRow("half a second back") << qint64(-500) << "-00:00:01";
        // 93610 s are 26 × 3600 + 10, hence 26:00:10.
        QTest::newRow("a day and two hours") << qint64(93610000) << "26:00:10";
        QTest::newRow("a day and an hour back") << qint64(-90061000) << "-25:01:01";
        QTest::newRow("over four days") << qint64(360000000) << "100:00:00";
        QTest::newRow("one second short of a day") << qint64(86399000) << "23:59:59";
        // Rounding comes before the split into hours: 86399.999 s become 86400 s, shown as
        // 24:00:00 and not as 00:00:00.
        QTest::newRow("a millisecond short of a day") << qint64(86399999) << "24:00:00";
    }

    void textoDuracion()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, texto);
        QCOMPARE(FormatSettings::TextoDuracion(ms), texto);
    }
};

QTEST_MAIN(TestFormatSettings)
#include "test_FormatSettings.moc"

// TNvkLevel: value clamping and the painted meter, pixel by pixel where the rules are exact.

#include "audio/NvkLevel.h"
#include "common/WidgetImage.h"

#include <QImage>
#include <QtTest>

namespace {

// The lit and unlit colour of each zone: the unlit one has 127 where the lit one has 255. The
// tests compare exact pixels, so a change of shade in the painter has to be repeated here.
const QColor kLime(0, 255, 0), kDarkLime(0, 127, 0), kYellow(255, 255, 0), kDarkYellow(127, 127, 0), kRed(255, 0, 0),
    kDarkRed(127, 0, 0);

}  // namespace

// Each slot builds its own TNvkLevel, sets it up, paints it into an image with renderWidget and
// reads single pixels with colorAt. Nothing is shared between slots, so they can run alone or in
// another order. Rows and columns count from 0 at the top left; in the default 15 × 100 widget,
// column 7 is the middle one.
class TestNvkLevel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QCOMPARE needs the same type on both sides, hence short(0) and short(90) for the getters
    // that return short and plain numbers for the percentages. The pixel tests below build on
    // these defaults: a new size, maximum, percentage or border width moves the rows they expect.
    void defaults()
    {
        TNvkLevel level;
        QCOMPARE(level.size(), QSize(15, 100));
        QCOMPARE(level.Level(), short(0));
        QCOMPARE(level.MaxValue(), short(90));
        QCOMPARE(level.HiLevelPercent(), 25);
        QCOMPARE(level.MidLevelPercent(), 20);
        QCOMPARE(level.Style(), lsVertical);
        QCOMPARE(level.BorderStyle(), bsLowered);
        QCOMPARE(level.BorderWidth(), 2);
    }

    // The columns are int so that the rows can hold plain literals, whose type must match the
    // column's. The test converts to short where it calls the setter.
    void levelIsClamped_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("shown");
        QTest::newRow("above the range") << 120 << 90;
        QTest::newRow("below the range") << -5 << 0;
        QTest::newRow("inside") << 45 << 45;
    }
    void levelIsClamped()
    {
        QFETCH(int, value);
        QFETCH(int, shown);
        TNvkLevel level;
        level.SetLevel(short(value));
        QCOMPARE(int(level.Level()), shown);
    }

    // The steps build on each other, so their order matters. Lowering the maximum to 60 pulls the
    // level down from 80. A maximum of 5 under the minimum of 10 becomes 10, which leaves the
    // range 10..10, and the level follows from 60 to 10.
    void rangeSetters()
    {
        TNvkLevel level;
        level.SetLevel(80);
        level.SetMaxValue(60);
        QCOMPARE(level.Level(), short(60));
        level.SetMinValue(10);
        level.SetMaxValue(5);
        QCOMPARE(level.MaxValue(), short(10));
        level.SetMinValue(30);
        QCOMPARE(level.MinValue(), short(10));  // above the maximum: becomes it
        QCOMPARE(level.Level(), short(10));
    }

    // A tick of 3 rows and its black separator repeat every 4 rows, counted from the bottom inner
    // row: 97, 93, 89 and so on to 5. The next would be row 1, which belongs to the frame. That
    // makes 24 separators.
    void tickRows()
    {
        TNvkLevel level;
        level.SetTickHeight(3);
        const QImage image = renderWidget(level);
        QList<int> blackRows;
        for (int y = 0; y < 100; ++y)
            if (colorAt(image, 7, y) == QColor(Qt::black))
                blackRows << y;
        QList<int> expected;
        for (int y = 97; y >= 5; y -= 4)
            expected << y;
        // The scan runs from top to bottom while the expected rows were built from the bottom up,
        // so they are turned round before the lists are compared.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(blackRows, expected);
        // Separators span the inner width only.
        QCOMPARE(colorAt(image, 2, 97), QColor(Qt::black));
        // With a width of 15 and a border of 2, the inner columns are 2..12; column 1 is still
        // frame.
        QCOMPARE(colorAt(image, 12, 97), QColor(Qt::black));
        QVERIFY(colorAt(image, 1, 97) != QColor(Qt::black));
    }

    // The frame is two rings of one pixel. Lowered, the outer ring is dark at the top and left and
    // white at the bottom and right, with its own pair of shades in the inner ring. Raised swaps
    // the two shades within each ring, so columns 0, 1 and 13 change colour.
    void loweredFrame()
    {
        TNvkLevel level;
        const QImage image = renderWidget(level);
        QCOMPARE(colorAt(image, 0, 0), QColor(128, 128, 128));
        QCOMPARE(colorAt(image, 0, 50), QColor(128, 128, 128));
        QCOMPARE(colorAt(image, 14, 50), QColor(255, 255, 255));
        QCOMPARE(colorAt(image, 7, 99), QColor(255, 255, 255));
        QCOMPARE(colorAt(image, 1, 50), QColor(64, 64, 64));
        QCOMPARE(colorAt(image, 13, 50), QColor(212, 208, 200));
        level.SetBorderStyle(bsRaised);
        const QImage raised = renderWidget(level);
        QCOMPARE(colorAt(raised, 0, 50), QColor(255, 255, 255));
        QCOMPARE(colorAt(raised, 1, 50), QColor(212, 208, 200));
        QCOMPARE(colorAt(raised, 13, 50), QColor(64, 64, 64));
    }

    // The rows sit on both sides of each border, so a shift of one pixel fails. Row 45 is the
    // first of the low zone and 44 the last of the middle; row 26 is the first of the middle and
    // 25 the last of the hi zone.
    void verticalZones_data()
    {
        // 100 high, frame 2: inner rows 2..97; hi/mid border 2 + 24 = 26, mid/low 2 + Nearest(43.2) = 45.
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("color");
        // Level 45 of 90: lit edge 102 − 48 = 54, below the low top (49.5): low zone lit from row 54.
        QTest::newRow("45: low lit at the edge") << 45 << 54 << kLime;
        QTest::newRow("45: low dark above the edge") << 45 << 53 << kDarkLime;
        QTest::newRow("45: middle dark") << 45 << 44 << kDarkYellow;
        QTest::newRow("45: hi dark") << 45 << 2 << kDarkRed;
        // Level 60: low zone full, lit edge 102 − 64 = 38 inside the middle zone.
        QTest::newRow("60: low full") << 60 << 45 << kLime;
        QTest::newRow("60: middle lit") << 60 << 38 << kYellow;
        QTest::newRow("60: middle dark above") << 60 << 37 << kDarkYellow;
        QTest::newRow("60: hi dark") << 60 << 25 << kDarkRed;
        // Level 90: everything lit.
        QTest::newRow("90: hi full") << 90 << 2 << kRed;
        QTest::newRow("90: middle full") << 90 << 26 << kYellow;
        QTest::newRow("0: low dark") << 0 << 97 << kDarkLime;
    }
    void verticalZones()
    {
        QFETCH(int, value);
        QFETCH(int, row);
        QFETCH(QColor, color);
        TNvkLevel level;
        level.SetLevel(short(value));
        QCOMPARE(colorAt(renderWidget(level), 7, row), color);
    }

    // At 0 percent the hi zone takes no rows, so row 2, red in the default layout, gets the middle
    // colour, both unlit at level 0 and lit at level 90.
    void noHiZone()
    {
        TNvkLevel level;
        level.SetHiLevelPercent(0);
        const QImage image = renderWidget(level);
        QCOMPARE(colorAt(image, 7, 2), kDarkYellow);  // the middle zone starts at the inner top
        level.SetLevel(90);
        QCOMPARE(colorAt(renderWidget(level), 7, 2), kYellow);
    }

    // The meter turned on its side: low at the left, hi at the right, with zones as wide as the
    // vertical ones are high. Columns 54 and 55 lie on either side of the low border, and 97 is
    // the last inner column. Separators count from the left here, at 4 and 8.
    void horizontalZones()
    {
        TNvkLevel level;
        level.SetStyle(lsHorizontal);
        level.resize(100, 15);
        level.SetLevel(45);
        const QImage image = renderWidget(level);
        // Lit edge Nearest(96 × 45 / 90) − 2 = 46: lit from the left up to column 45.
        QCOMPARE(colorAt(image, 2, 7), kLime);
        QCOMPARE(colorAt(image, 45, 7), kLime);
        QCOMPARE(colorAt(image, 46, 7), kDarkLime);
        // mid/low border 100 − 2 − 43 = 55, hi/mid 100 − 2 − 24 = 74: the hi zone at the right end.
        QCOMPARE(colorAt(image, 54, 7), kDarkLime);
        QCOMPARE(colorAt(image, 55, 7), kDarkYellow);
        QCOMPARE(colorAt(image, 74, 7), kDarkRed);
        QCOMPARE(colorAt(image, 97, 7), kDarkRed);
        level.SetTickHeight(3);
        const QImage ticks = renderWidget(level);
        QCOMPARE(colorAt(ticks, 4, 7), QColor(Qt::black));
        QCOMPARE(colorAt(ticks, 8, 7), QColor(Qt::black));
        QVERIFY(colorAt(ticks, 5, 7) != QColor(Qt::black));
    }
};

QTEST_MAIN(TestNvkLevel)
#include "tst_NvkLevel.moc"

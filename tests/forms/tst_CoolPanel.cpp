// The rounded panel: frame images, flat painting with rounded corners and drawn sides, the background
// colour rule and which property changes repaint.

#include "forms/CoolPanel.h"
#include "forms/CoolPanelImages.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

namespace {

// Paints the panel off screen into an image of its own size, so image pixel (x, y) is panel pixel
// (x, y).
QImage render(TCoolPanel &panel)
{
    QImage image(panel.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so it is cleared first. The empty render flags
    // below leave out the window background and child widgets, so only what the panel paints
    // itself reaches the image.
    image.fill(Qt::transparent);
    panel.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

QColor at(const QImage &image, int x, int y) { return image.pixelColor(x, y); }

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event go on to the widget, which therefore still paints while
        // it is being counted.
        return false;
    }
};

// Three distinct colours, so that a single pixel tells whether the fill, a side or the background
// painted it.
const QColor Fill(255, 255, 255);
const QColor Border(128, 128, 128);
const QColor Outside(0, 120, 0);

}  // namespace

// Each test that needs a panel builds its own, so no setting carries over from one test or data
// row to the next.
class TestCoolPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frameImages_data();
    void frameImages();
    void flatSidesWithoutRoundedCorners_data();
    void flatSidesWithoutRoundedCorners();
    void roundedCornerOutsideArcTakesBackground();
    void roundedCornerStaysInItsCornerWithoutSides();
    void backgroundColorRule_data();
    void backgroundColorRule();
    void raisedFrameFillsInteriorWithFrameColour();
    void defaultBackgroundColorDoesNotRepaint();
};

// Builds 16 rows: two sets of four corners and four sides, named like "BORDER NE" or "HOLE S".
void TestCoolPanel::frameImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    const QStringList sets{QStringLiteral("BORDER"), QStringLiteral("HOLE")};
    for (const QString &set : sets) {
        for (const char *corner : {"NE", "NW", "SE", "SW"})
            QTest::addRow("%s %s", qPrintable(set), corner)
                << set + QLatin1Char(' ') + QLatin1String(corner) << QSize(16, 16);
        // The frame is 16 pixels thick. A side is a strip one pixel long in the direction in which
        // it is repeated or stretched: 1x16 for top and bottom, 16x1 for left and right.
        QTest::addRow("%s N", qPrintable(set)) << set + QStringLiteral(" N") << QSize(1, 16);
        QTest::addRow("%s S", qPrintable(set)) << set + QStringLiteral(" S") << QSize(1, 16);
        QTest::addRow("%s E", qPrintable(set)) << set + QStringLiteral(" E") << QSize(16, 1);
        QTest::addRow("%s W", qPrintable(set)) << set + QStringLiteral(" W") << QSize(16, 1);
    }
}

void TestCoolPanel::frameImages()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage image = CoolPanelImage(name);
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_Indexed8);
    QVERIFY(image.colorCount() <= 256);
    // Pixel (15, 15) of a north-west corner is the one nearest the panel's interior. Its colour is
    // the one backgroundColorRule expects for that frame set, so the two tests must change
    // together.
    if (name.endsWith(QLatin1String(" NW"))) {
        const QColor interior =
            name.startsWith(QLatin1String("BORDER")) ? QColor(210, 210, 210) : QColor(126, 147, 170);
        QCOMPARE(image.pixelColor(15, 15), interior);
    }
}

void TestCoolPanel::flatSidesWithoutRoundedCorners_data()
{
    QTest::addColumn<int>("sides");
    QTest::newRow("all four") << int(TCoolPanel::skTop | TCoolPanel::skBottom | TCoolPanel::skLeft
                                     | TCoolPanel::skRight);
    QTest::newRow("top and left") << int(TCoolPanel::skTop | TCoolPanel::skLeft);
    QTest::newRow("bottom and right") << int(TCoolPanel::skBottom | TCoolPanel::skRight);
    QTest::newRow("none") << 0;
}

void TestCoolPanel::flatSidesWithoutRoundedCorners()
{
    QFETCH(int, sides);
    TCoolPanel panel;
    panel.resize(60, 40);
    panel.SetPanelStyle(TCoolPanel::psFlat);
    panel.SetColor(Fill);
    panel.SetBorderColor(Border);
    // The background is set to a colour of its own, although without rounded corners it must not
    // show at any of the pixels checked.
    panel.SetDefaultBackgroundColor(false);
    panel.SetBackgroundColor(Outside);
    panel.SetRoundedCorners({});
    panel.SetDrawnSides(TCoolPanel::TSides(sides));
    const QImage image = render(panel);

    // Gives the colour an edge must have: the border if its bit is in the mask, otherwise the
    // fill.
    auto expected = [sides](TCoolPanel::TSideKind side) { return (sides & side) ? Border : Fill; };
    // Every pixel of each edge, corners included, belongs to the drawn side or keeps the fill.
    for (int x = 1; x < 59; ++x) {
        // The loops run from 1 to 58 and from 1 to 38, because the end pixels of an edge are
        // shared by two sides.
        QCOMPARE(at(image, x, 0), expected(TCoolPanel::skTop));
        QCOMPARE(at(image, x, 39), expected(TCoolPanel::skBottom));
    }
    for (int y = 1; y < 39; ++y) {
        QCOMPARE(at(image, 0, y), expected(TCoolPanel::skLeft));
        QCOMPARE(at(image, 59, y), expected(TCoolPanel::skRight));
    }
    // Pixel (0, 0) belongs to both the top and the left side, so either one is enough to colour
    // it. With only bottom and right drawn it keeps the fill.
    const bool topOrLeft = sides & (TCoolPanel::skTop | TCoolPanel::skLeft);
    QCOMPARE(at(image, 0, 0), topOrLeft ? Border : Fill);
    QCOMPARE(at(image, 30, 20), Fill);
    // One pixel in from the corner is already fill, which shows that the sides are one pixel
    // thick.
    QCOMPARE(at(image, 1, 1), Fill);
}

void TestCoolPanel::roundedCornerOutsideArcTakesBackground()
{
    TCoolPanel panel;
    panel.resize(100, 80);
    panel.SetPanelStyle(TCoolPanel::psFlat);
    panel.SetColor(Fill);
    panel.SetBorderColor(Border);
    panel.SetBorderArc(20);
    panel.SetDefaultBackgroundColor(false);
    panel.SetBackgroundColor(Outside);
    // Only two opposite corners are rounded, so the same image also shows how the square ones
    // look. The drawn sides are left as a new panel has them.
    panel.SetRoundedCorners(TCoolPanel::ckNW | TCoolPanel::ckSE);
    const QImage image = render(panel);

    // Outside the north-west and south-east arcs: the background colour.
    for (const QPoint &p : {QPoint(0, 0), QPoint(3, 2), QPoint(2, 3), QPoint(99, 79), QPoint(96, 77)})
        QCOMPARE(at(image, p.x(), p.y()), Outside);
    // Inside the arcs: the fill.
    QCOMPARE(at(image, 10, 10), Fill);
    // The mirror of (10, 10) in a 100x80 panel: 99 - 10 = 89 and 79 - 10 = 69.
    QCOMPARE(at(image, 89, 69), Fill);
    // Along every row of the corner the background ends at the arc, drawn in the border colour.
    for (int y = 0; y < 20; ++y) {
        // Walks right over the background until another colour appears. The limit of 20 is the arc
        // size: a row with no border inside the corner square ends at x = 20 and fails, with its
        // number in the message.
        int x = 0;
        while (x < 20 && at(image, x, y) == Outside)
            ++x;
        QVERIFY2(x < 20 && at(image, x, y) == Border, qPrintable(QStringLiteral("row %1").arg(y)));
    }
    // The side stops where the arc begins (x = A - 1) and the square corners stay square.
    QCOMPARE(at(image, 19, 0), Border);
    QCOMPARE(at(image, 50, 0), Border);
    QCOMPARE(at(image, 99, 0), Border);
    QCOMPARE(at(image, 0, 79), Border);
}

void TestCoolPanel::roundedCornerStaysInItsCornerWithoutSides()
{
    TCoolPanel panel;
    panel.resize(100, 80);
    panel.SetPanelStyle(TCoolPanel::psFlat);
    panel.SetColor(Fill);
    panel.SetDefaultBackgroundColor(false);
    panel.SetBackgroundColor(Outside);
    panel.SetRoundedCorners(TCoolPanel::ckNW);
    // With no sides drawn, no border line along the edges separates the corner from the rest of
    // the panel.
    panel.SetDrawnSides({});
    const QImage image = render(panel);
    QCOMPARE(at(image, 0, 0), Outside);
    // Without the sides to stop it, the fill still never floods the panel.
    QCOMPARE(at(image, 50, 0), Fill);
    QCOMPARE(at(image, 50, 40), Fill);
}

void TestCoolPanel::backgroundColorRule_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("raised, stored colour ignored") << int(TCoolPanel::psRised) << false << QColor(210, 210, 210);
    QTest::newRow("raised, default") << int(TCoolPanel::psRised) << true << QColor(210, 210, 210);
    QTest::newRow("lowered, stored colour ignored") << int(TCoolPanel::psLowered) << false << QColor(126, 147, 170);
    // Flat has no frame colour of its own here: the expected value is that of the lowered set,
    // which the test selects before switching to flat.
    QTest::newRow("flat, default: last loaded frame") << int(TCoolPanel::psFlat) << true << QColor(126, 147, 170);
    QTest::newRow("flat, stored colour") << int(TCoolPanel::psFlat) << false << QColor(1, 2, 3);
}

void TestCoolPanel::backgroundColorRule()
{
    QFETCH(int, style);
    QFETCH(bool, useDefault);
    QFETCH(QColor, expected);
    TCoolPanel panel;
    panel.SetPanelStyle(TCoolPanel::psLowered);  // the frame set that psFlat keeps
    panel.SetPanelStyle(TCoolPanel::TPanelStyle(style));
    // The stored colour differs from both frame colours, so a rule that wrongly used it would be
    // noticed.
    panel.SetBackgroundColor(QColor(1, 2, 3));
    panel.SetDefaultBackgroundColor(useDefault);
    QCOMPARE(panel.BackgroundColor(), expected);
}

void TestCoolPanel::raisedFrameFillsInteriorWithFrameColour()
{
    TCoolPanel panel;
    panel.resize(120, 90);
    // No style is set, so this test relies on a new panel being raised. The stored background
    // colour must not show inside.
    panel.SetBackgroundColor(QColor(1, 2, 3));
    panel.SetDefaultBackgroundColor(false);
    const QImage image = render(panel);
    QCOMPARE(at(image, 60, 45), QColor(210, 210, 210));
    // The first and last interior pixels next to the 16 pixel frame: 16 on the near side, 120 - 16
    // - 1 = 103 and 90 - 16 - 1 = 73 on the far side.
    QCOMPARE(at(image, 16, 16), QColor(210, 210, 210));
    QCOMPARE(at(image, 103, 73), QColor(210, 210, 210));
    // The frame's corners are drawn from the images at their size (opaque pixels of the bevel compared).
    const QImage nw = CoolPanelImage(QStringLiteral("BORDER NW"));
    // Only an opaque pixel can be compared directly, since a translucent one would be blended with
    // what lies beneath it.
    QCOMPARE(qAlpha(nw.pixel(5, 5)), 255);
    QCOMPARE(image.pixel(5, 5), nw.pixel(5, 5));
    const QImage se = CoolPanelImage(QStringLiteral("BORDER SE"));
    QCOMPARE(qAlpha(se.pixel(10, 10)), 255);
    // The south-east image starts at 120 - 16 = 104 and 90 - 16 = 74.
    QCOMPARE(image.pixel(104 + 10, 74 + 10), se.pixel(10, 10));
}

void TestCoolPanel::defaultBackgroundColorDoesNotRepaint()
{
    TCoolPanel panel;
    panel.resize(50, 50);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    PaintCounter counter;
    panel.installEventFilter(&counter);
    // Paint events still pending from showing the window are delivered before the count starts at
    // zero.
    QApplication::processEvents();
    counter.paints = 0;

    panel.SetDefaultBackgroundColor(false);
    QApplication::processEvents();
    QCOMPARE(counter.paints, 0);

    // The counter-check: a property that does repaint must raise the count, otherwise the zero
    // above would prove nothing. The check is retried because the paint event arrives later,
    // through the event loop.
    panel.SetBorderArc(5);
    QTRY_VERIFY(counter.paints > 0);
}

QTEST_MAIN(TestCoolPanel)
#include "tst_CoolPanel.moc"

#include "forms/CoolPanel.h"

#include "forms/CoolPanelImages.h"

#include <QPainter>
#include <QPoint>
#include <QVector>
#include <algorithm>
#include <memory>

namespace {

constexpr int T = 16;  // size of the frame's corner images

// Fills, 4-connected from `start`, every pixel of the same colour as `start` inside `bounds`. The bounds
// keep a corner's fill in its corner even when the side next to it is not drawn.
void floodFill(QImage &image, const QPoint &start, QRgb fill, const QRect &bounds)
{
    const QRect area = bounds.intersected(image.rect());
    if (!area.contains(start))
        return;
    const QRgb target = image.pixel(start);
    if (target == fill)
        return;
    QVector<QPoint> pending{start};
    while (!pending.isEmpty()) {
        const QPoint p = pending.takeLast();
        if (!area.contains(p) || image.pixel(p) != target)
            continue;
        image.setPixel(p, fill);
        pending << QPoint(p.x() + 1, p.y()) << QPoint(p.x() - 1, p.y()) << QPoint(p.x(), p.y() + 1)
                << QPoint(p.x(), p.y() - 1);
    }
}

}  // namespace

TCoolPanel::TCoolPanel(QWidget *parent)
    : QWidget(parent),
      color_(Qt::white),
      backgroundColor_(palette().color(QPalette::Button)),
      borderColor_(128, 128, 128),
      roundedCorners_(ckNW | ckNE | ckSW | ckSE),
      drawnSides_(skTop | skBottom | skLeft | skRight)
{
    LoadImages();
}

void TCoolPanel::SetPanelStyle(TPanelStyle value)
{
    panelStyle_ = value;
    LoadImages();
    update();
}

void TCoolPanel::SetColor(const QColor &value)
{
    color_ = value;
    update();
}

QColor TCoolPanel::BackgroundColor() const
{
    if (panelStyle_ != psFlat || defaultBackgroundColor_)
        return images_[NW].pixelColor(15, 15);
    return backgroundColor_;
}

void TCoolPanel::SetBackgroundColor(const QColor &value)
{
    backgroundColor_ = value;
    update();
}

void TCoolPanel::SetBorderColor(const QColor &value)
{
    borderColor_ = value;
    update();
}

void TCoolPanel::SetBorderArc(int value)
{
    borderArc_ = value;
    update();
}

void TCoolPanel::SetRoundedCorners(TCorners value)
{
    roundedCorners_ = value;
    update();
}

void TCoolPanel::SetDrawnSides(TSides value)
{
    drawnSides_ = value;
    update();
}

void TCoolPanel::SetDefaultBackgroundColor(bool value) { defaultBackgroundColor_ = value; }

void TCoolPanel::LoadImages()
{
    if (panelStyle_ == psFlat)
        return;
    static const char *const names[PieceCount] = {"N", "S", "E", "W", "NE", "NW", "SE", "SW"};
    const QString set = panelStyle_ == psRised ? QStringLiteral("BORDER ") : QStringLiteral("HOLE ");
    for (int piece = 0; piece < PieceCount; ++piece)
        images_[piece] = CoolPanelImage(set + QLatin1String(names[piece]));
}

void TCoolPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (panelStyle_ == psFlat)
        painter.drawImage(0, 0, FlatImage());
    else
        PaintFrame(painter);
}

void TCoolPanel::PaintFrame(QPainter &painter) const
{
    const int w = width();
    const int h = height();
    // Edges stretched, corners at their size; stretching keeps hard pixels like the original bitmaps.
    painter.drawImage(QRect(QPoint(T, 0), QPoint(w - T - 1, T - 1)), images_[N]);
    painter.drawImage(QRect(w - T, 0, T, T), images_[NE]);
    painter.drawImage(QRect(QPoint(w - T, T), QPoint(w - 1, h - T - 1)), images_[E]);
    painter.drawImage(QRect(w - T, h - T, T, T), images_[SE]);
    painter.drawImage(QRect(QPoint(T, h - T), QPoint(w - T - 1, h - 1)), images_[S]);
    painter.drawImage(QRect(0, h - T, T, T), images_[SW]);
    painter.drawImage(QRect(QPoint(0, T), QPoint(T - 1, h - T - 1)), images_[W]);
    painter.drawImage(QRect(0, 0, T, T), images_[NW]);
    painter.fillRect(QRect(T, T, w - 2 * T, h - 2 * T), BackgroundColor());
}

// The flat look is drawn on an image first, because the area outside each rounded corner is found with a
// flood fill, which needs the pixels.
QImage TCoolPanel::FlatImage() const
{
    const int w = width();
    const int h = height();
    const int a = borderArc_;
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(color_);
    if (w <= 0 || h <= 0)
        return image;

    // Hard one-pixel lines, like the original's; a painter is closed before the image is filled by hand.
    auto borderPainter = [this](QImage &target) {
        auto painter = std::make_unique<QPainter>(&target);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(borderColor_, 0));
        return painter;
    };
    const bool nw = roundedCorners_.testFlag(ckNW);
    const bool ne = roundedCorners_.testFlag(ckNE);
    const bool sw = roundedCorners_.testFlag(ckSW);
    const bool se = roundedCorners_.testFlag(ckSE);
    // Each side runs from its start up to, but not including, its end.
    const auto lines = borderPainter(image);
    auto horizontal = [&](int y, int from, int to) {
        if (to > from)
            lines->drawLine(from, y, to - 1, y);
    };
    auto vertical = [&](int x, int from, int to) {
        if (to > from)
            lines->drawLine(x, from, x, to - 1);
    };
    if (drawnSides_.testFlag(skTop))
        horizontal(0, nw ? a - 1 : 0, ne ? w - a : w);
    if (drawnSides_.testFlag(skBottom))
        horizontal(h - 1, sw ? a - 1 : 0, se ? w - a : w);
    if (drawnSides_.testFlag(skRight))
        vertical(w - 1, ne ? a - 1 : 0, se ? h - a : h);
    if (drawnSides_.testFlag(skLeft))
        vertical(0, nw ? a - 1 : 0, sw ? h - a : h);
    lines->end();

    if (a <= 0)
        return image;
    struct Corner {
        bool rounded;
        QPoint boxOrigin;  // top left of the 2A x 2A ellipse box
        int startAngle;    // degrees, counter-clockwise from three o'clock
        QPoint pixel;      // the corner pixel the fill starts from
        QRect square;      // the A x A corner square the fill stays in
    };
    const Corner corners[] = {
        {nw, QPoint(0, 0), 90, QPoint(0, 0), QRect(0, 0, a, a)},
        {ne, QPoint(w - 2 * a, 0), 0, QPoint(w - 1, 0), QRect(w - a, 0, a, a)},
        {sw, QPoint(0, h - 2 * a), 180, QPoint(0, h - 1), QRect(0, h - a, a, a)},
        {se, QPoint(w - 2 * a, h - 2 * a), 270, QPoint(w - 1, h - 1), QRect(w - a, h - a, a, a)},
    };
    const QRgb background = BackgroundColor().rgb();
    for (const Corner &corner : corners) {
        if (!corner.rounded)
            continue;
        borderPainter(image)->drawArc(QRect(corner.boxOrigin, QSize(2 * a - 1, 2 * a - 1)), corner.startAngle * 16,
                                      90 * 16);
        floodFill(image, corner.pixel, background, corner.square);
    }
    return image;
}

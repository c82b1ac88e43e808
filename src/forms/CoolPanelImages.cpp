#include "forms/CoolPanelImages.h"

#include <QHash>
#include <QRect>
#include <QVector>
#include <algorithm>
#include <cmath>

// The images are drawn in code instead of being shipped as bitmaps: one small rounded frame of 33 x 33
// pixels is rendered (two 16-pixel corners and a one-pixel middle row and column) and cut into the eight
// pieces. The frame is a rounded box with an outline, a one-pixel bevel lit from the top left and, for the
// raised look, a soft drop shadow; outside the box the pixels are transparent so that the panel shows
// whatever lies behind it.

namespace {

constexpr int T = 16;  // size of a corner
constexpr int FrameSize = 2 * T + 1;
constexpr double Inset = 2.0;  // room for the shadow
constexpr double Radius = 9.0;

struct Look {
    QRgb interior;
    QRgb outline;
    QRgb lit;     // bevel facing the light
    QRgb shaded;  // bevel facing away from it
    bool shadow;
};

const Look Raised{qRgb(210, 210, 210), qRgb(150, 150, 150), qRgb(255, 255, 255), qRgb(170, 170, 170), true};
const Look Lowered{qRgb(126, 147, 170), qRgb(70, 86, 106), qRgb(80, 96, 116), qRgb(190, 202, 216), false};

// Signed distance from (x, y) to the outline of the rounded box: positive inside.
double insideDistance(double x, double y)
{
    const double centre = FrameSize / 2.0;
    const double halfSide = (FrameSize - 2 * Inset) / 2.0 - Radius;
    const double qx = std::abs(x - centre) - halfSide;
    const double qy = std::abs(y - centre) - halfSide;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
    return Radius - outside;
}

QRgb mix(QRgb a, QRgb b, double weightOfB)
{
    auto channel = [weightOfB](int x, int y) { return int(std::lround(x + (y - x) * weightOfB)); };
    return qRgba(channel(qRed(a), qRed(b)), channel(qGreen(a), qGreen(b)), channel(qBlue(a), qBlue(b)),
                 channel(qAlpha(a), qAlpha(b)));
}

// Paints `top` with coverage `alpha` (0..1) over `bottom` (both unpremultiplied).
QRgb over(QRgb bottom, QRgb top, double alpha)
{
    const double a = std::clamp(alpha, 0.0, 1.0) * qAlpha(top) / 255.0;
    const double b = qAlpha(bottom) / 255.0;
    const double outAlpha = a + b * (1 - a);
    if (outAlpha <= 0)
        return qRgba(0, 0, 0, 0);
    auto channel = [&](int topValue, int bottomValue) {
        return int(std::lround((topValue * a + bottomValue * b * (1 - a)) / outAlpha));
    };
    return qRgba(channel(qRed(top), qRed(bottom)), channel(qGreen(top), qGreen(bottom)),
                 channel(qBlue(top), qBlue(bottom)), int(std::lround(outAlpha * 255)));
}

QRgb framePixel(const Look &look, int px, int py)
{
    const double x = px + 0.5;
    const double y = py + 0.5;
    const double d = insideDistance(x, y);
    if (d >= 3)
        return look.interior;

    QRgb colour = qRgba(0, 0, 0, 0);
    if (look.shadow) {
        const double shifted = insideDistance(x - 1.5, y - 1.5);
        colour = qRgba(0, 0, 0, int(std::lround(60 * std::clamp((shifted + 3) / 3, 0.0, 1.0))));
    }
    if (d >= 1) {
        // Bevel: the outward normal decides how much the surface faces the light from the top left.
        const double nx = insideDistance(x - 0.5, y) - insideDistance(x + 0.5, y);
        const double ny = insideDistance(x, y - 0.5) - insideDistance(x, y + 0.5);
        const double length = std::hypot(nx, ny);
        const double facing = length > 0 ? -(nx + ny) / (length * std::sqrt(2.0)) : 0;
        const QRgb bevel =
            facing >= 0 ? mix(look.interior, look.lit, facing * 0.8) : mix(look.interior, look.shaded, -facing * 0.8);
        return mix(bevel, look.interior, d - 2 > 0 ? d - 2 : 0);
    }
    return over(colour, look.outline, d + 0.5);
}

QImage renderFrame(const Look &look)
{
    QImage frame(FrameSize, FrameSize, QImage::Format_ARGB32);
    for (int y = 0; y < FrameSize; ++y)
        for (int x = 0; x < FrameSize; ++x)
            frame.setPixel(x, y, framePixel(look, x, y));
    return frame;
}

// A 256-colour copy of a small image (at most 256 pixels, so every colour fits in the palette).
QImage toPalette(const QImage &image)
{
    QVector<QRgb> palette;
    QHash<QRgb, int> indexOf;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = image.pixel(x, y);
            if (!indexOf.contains(colour)) {
                indexOf.insert(colour, int(palette.size()));
                palette.append(colour);
            }
        }
    }
    QImage result(image.size(), QImage::Format_Indexed8);
    result.setColorTable(palette);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            result.setPixel(x, y, uint(indexOf.value(image.pixel(x, y))));
    return result;
}

QRect pieceRect(const QString &piece)
{
    static const QHash<QString, QRect> pieces{
        {QStringLiteral("NW"), QRect(0, 0, T, T)},     {QStringLiteral("N"), QRect(T, 0, 1, T)},
        {QStringLiteral("NE"), QRect(T + 1, 0, T, T)}, {QStringLiteral("W"), QRect(0, T, T, 1)},
        {QStringLiteral("E"), QRect(T + 1, T, T, 1)},  {QStringLiteral("SW"), QRect(0, T + 1, T, T)},
        {QStringLiteral("S"), QRect(T, T + 1, 1, T)},  {QStringLiteral("SE"), QRect(T + 1, T + 1, T, T)},
    };
    return pieces.value(piece);
}

}  // namespace

QImage CoolPanelImage(const QString &ResourceName)
{
    const QString set = ResourceName.section(QLatin1Char(' '), 0, 0);
    const QRect rect = pieceRect(ResourceName.section(QLatin1Char(' '), 1));
    if (rect.isNull() || ResourceName.count(QLatin1Char(' ')) != 1)
        return {};
    if (set == QLatin1String("BORDER")) {
        static const QImage raised = renderFrame(Raised);
        return toPalette(raised.copy(rect));
    }
    if (set == QLatin1String("HOLE")) {
        static const QImage lowered = renderFrame(Lowered);
        return toPalette(lowered.copy(rect));
    }
    return {};
}

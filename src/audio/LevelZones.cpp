/*
 * Paints a vertical level meter as three stacked zones, high at the top, then middle, then low.
 * PaintVerticalLevelZones works out the zone borders in rows and in level units, then fills each
 * zone bright when the level covers it, or dark with a bright part from the level's edge down.
 * fillRows clips that part to its zone.
 */
#include "audio/LevelZones.h"

#include <QPainter>
#include <algorithm>

namespace {

// Fills rows [from, to) of the zone [zoneTop, zoneBottom), clipped to the zone.
void fillRows(QPainter &painter, int left, int right, int from, int to, int zoneTop, int zoneBottom,
              const QColor &color)
{
    from = std::max(from, zoneTop);
    to = std::min(to, zoneBottom);
    // Ranges exclude their end, while a QRect made from two corners includes both, hence the − 1.
    // Empty zones are skipped.
    if (from < to && left < right)
        painter.fillRect(QRect(QPoint(left, from), QPoint(right - 1, to - 1)), color);
}

}  // namespace

void PaintVerticalLevelZones(QPainter &painter, int left, int right, int top, int height, int b, double v, double range,
                             int hiPercent, int midPercent, const LevelZoneColors &colors)
{
    const int inner = height - 2 * b;
    const int innerTop = top + b;
    const int innerEnd = top + height - b;
    // A percentage below 1 makes its two borders equal, so that zone is empty. With top 0, height
    // 100, b 0 and percentages 25 and 10, the borders are rows 25 and 35.
    const int hiMid = hiPercent < 1 ? innerTop : innerTop + Nearest(inner * hiPercent / 100.0);
    const int midLow = midPercent < 1 ? hiMid : innerTop + Nearest(inner * (hiPercent + midPercent) / 100.0);
    const int litEdge = range < 1 ? innerTop : top + height + b - Nearest(inner * v / range);
    // Same example with range 100: lowTop is 65 and hiBottom 75. A level of 70 has its edge at row
    // 30, so low is all bright, middle is bright in rows 30 to 34 and high stays dark.
    const double lowTop = (100 - hiPercent - midPercent) * range / 100.0;
    const double hiBottom = (100 - hiPercent) * range / 100.0;

    // Low zone: from the mid/low border to the inner end.
    if (v >= lowTop) {
        fillRows(painter, left, right, midLow, innerEnd, midLow, innerEnd, colors.low);
    } else {
        fillRows(painter, left, right, midLow, innerEnd, midLow, innerEnd, DarkShade(colors.low));
        if (v > 0)
            fillRows(painter, left, right, litEdge, innerEnd, midLow, innerEnd, colors.low);
    }
    // Middle zone.
    if (v >= hiBottom) {
        fillRows(painter, left, right, hiMid, midLow, hiMid, midLow, colors.mid);
    } else {
        fillRows(painter, left, right, hiMid, midLow, hiMid, midLow, DarkShade(colors.mid));
        if (v > lowTop)
            fillRows(painter, left, right, litEdge, midLow, hiMid, midLow, colors.mid);
    }
    // Hi zone: from the inner top to the hi/mid border.
    if (v >= range) {
        fillRows(painter, left, right, innerTop, hiMid, innerTop, hiMid, colors.hi);
    } else {
        fillRows(painter, left, right, innerTop, hiMid, innerTop, hiMid, DarkShade(colors.hi));
        if (v >= hiBottom)
            fillRows(painter, left, right, litEdge, hiMid, innerTop, hiMid, colors.hi);
    }
}

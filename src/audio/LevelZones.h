#pragma once
// The three-zone bar of a level meter (low, middle, hi), shared by TNvkLevel and the meters of the
// progress strip: zone borders, lit edge, thresholds and the dark shade of unlit parts.

#include <QColor>
#include <cmath>

class QPainter;

// x rounded to the nearest integer, ties to even.
inline int Nearest(double x) { return int(std::nearbyint(x)); }

// Each of red, green and blue halved, fractions dropped.
inline QColor DarkShade(const QColor &color) { return QColor(color.red() / 2, color.green() / 2, color.blue() / 2); }

struct LevelZoneColors {
    QColor hi, mid, low;
};

// Paints a vertical meter whose zones span the columns [left, right) and the rows of a meter of the given
// top and height with a frame of b pixels; v is the level above the minimum, range the max − min. The hi
// zone is at the top.
void PaintVerticalLevelZones(QPainter &painter, int left, int right, int top, int height, int b, double v, double range,
                             int hiPercent, int midPercent, const LevelZoneColors &colors);

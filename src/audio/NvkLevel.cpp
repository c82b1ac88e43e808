/*
 * Draws the meter and keeps its level inside its range. Setters store a value and request a
 * repaint; paintEvent then draws the frame, the coloured zones and, on top, the black separators.
 * BorderWidth gives the margin the zones and separators keep from the widget's edge.
 */
#include "audio/NvkLevel.h"

#include "audio/LevelZones.h"
#include "audio/RepaintingSetter.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

const QColor kFrameGrey(128, 128, 128);
const QColor kFrameWhite(255, 255, 255);
const QColor kFrameDarkGrey(64, 64, 64);      // 4210752
const QColor kFrameLightGrey(212, 208, 200);  // 13160660

// One line of a bevel around [left, right] × [top, bottom] (inclusive): left and top edges in topColor,
// then right and bottom edges in bottomColor, which takes the top-right and bottom-left corners.
void bevelLine(QPainter &painter, int left, int top, int right, int bottom, const QColor &topColor,
               const QColor &bottomColor)
{
    painter.fillRect(QRect(left, top, 1, bottom - top + 1), topColor);
    painter.fillRect(QRect(left, top, right - left + 1, 1), topColor);
    painter.fillRect(QRect(right, top, 1, bottom - top + 1), bottomColor);
    painter.fillRect(QRect(left, bottom, right - left + 1, 1), bottomColor);
}

}  // namespace

TNvkLevel::TNvkLevel(QWidget *parent) : QWidget(parent)
{
    resize(15, 100);
    // Qt then does not erase the widget before paintEvent, so a pixel left unpainted there keeps
    // its old content.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Must match what paintFrame draws, two nested bevels for lowered and raised and one line for
// flat, or the bar would overlap the frame or leave a gap.
int TNvkLevel::BorderWidth() const
{
    switch (FBorderStyle) {
    case bsLowered:
    case bsRaised: return 2;
    case bsFlat: return 1;
    case bsNone: break;
    }
    return 0;
}

void TNvkLevel::SetTickHeight(int Value) { setAndRepaint(this, FTickHeight, Value); }

void TNvkLevel::SetBorderStyle(TBorderStyle Value) { setAndRepaint(this, FBorderStyle, Value); }

void TNvkLevel::SetLevel(short Value)
{
    if (Value == FLevel)
        return;
    // With a range of 0 to 90, 120 is stored as 90 and -5 as 0. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires.
    FLevel = std::clamp(Value, FMinValue, std::max(FMinValue, FMaxValue));
    update();
}

// To move the range from 0–90 up to 100–200, call this before SetMinValue: a minimum of 100 set
// first would be cut to 90.
void TNvkLevel::SetMaxValue(short Value)
{
    // The range is made valid first, so that the level always ends inside it.
    FMaxValue = std::max(Value, FMinValue);
    FLevel = std::min(FLevel, FMaxValue);
    update();
}

void TNvkLevel::SetMinValue(short Value)
{
    FMinValue = std::min(Value, FMaxValue);
    FLevel = std::max(FLevel, FMinValue);
    update();
}

void TNvkLevel::SetHiLevelColor(const QColor &Value) { setAndRepaint(this, FHiLevelColor, Value); }

void TNvkLevel::SetMidLevelColor(const QColor &Value) { setAndRepaint(this, FMidLevelColor, Value); }

void TNvkLevel::SetLowLevelColor(const QColor &Value) { setAndRepaint(this, FLowLevelColor, Value); }

void TNvkLevel::SetHiLevelPercent(int Value) { setAndRepaint(this, FHiLevelPercent, Value); }

void TNvkLevel::SetMidLevelPercent(int Value) { setAndRepaint(this, FMidLevelPercent, Value); }

void TNvkLevel::SetStyle(TLevelStyle Value) { setAndRepaint(this, FStyle, Value); }

void TNvkLevel::paintFrame(QPainter &painter)
{
    const int right = width() - 1, bottom = height() - 1;
    switch (FBorderStyle) {
    case bsLowered:
        bevelLine(painter, 0, 0, right, bottom, kFrameGrey, kFrameWhite);
        bevelLine(painter, 1, 1, right - 1, bottom - 1, kFrameDarkGrey, kFrameLightGrey);
        break;
    case bsRaised:
        bevelLine(painter, 0, 0, right, bottom, kFrameWhite, kFrameGrey);
        bevelLine(painter, 1, 1, right - 1, bottom - 1, kFrameLightGrey, kFrameDarkGrey);
        break;
    case bsFlat: bevelLine(painter, 0, 0, right, bottom, Qt::black, Qt::black); break;
    case bsNone: break;
    }
}

void TNvkLevel::paintSeparators(QPainter &painter, int bw)
{
    if (FTickHeight <= 0)
        return;
    const int step = FTickHeight + 1;
    if (FStyle == lsVertical) {
        // Rows are counted up from the lowest one inside the frame: height 100, border 2 and tick
        // height 4 give 97, 92 and so on up to 2.
        const int lowest = height() - bw - 1;
        for (int row = lowest; row >= bw; row -= step)
            painter.fillRect(QRect(bw, row, width() - 2 * bw, 1), Qt::black);
    } else {
        // Columns are counted from the widget's left edge, not the frame's: width 100, border 2
        // and tick height 4 give 5, 10 and so on to 95.
        for (int column = bw; column < width() - bw; ++column)
            if (column % step == 0)
                painter.fillRect(QRect(column, bw, 1, height() - 2 * bw), Qt::black);
    }
}

void TNvkLevel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int bw = BorderWidth();
    paintFrame(painter);
    const double range = double(FMaxValue) - FMinValue;
    const double v = double(FLevel) - FMinValue;
    const LevelZoneColors colors{FHiLevelColor, FMidLevelColor, FLowLevelColor};
    if (FStyle == lsVertical) {
        PaintVerticalLevelZones(painter, bw, width() - bw, 0, height(), bw, v, range, FHiLevelPercent, FMidLevelPercent,
                                colors);
    } else {
        // The horizontal meter is the vertical one turned so that it grows to the right: a row y of the
        // vertical bar becomes the column width − 1 − y.
        painter.save();
        // Sends a point (x, y) to (width − y, x), so the next call passes the height as the bar's
        // breadth and the width as its length.
        painter.setTransform(QTransform(0, 1, -1, 0, width(), 0));
        PaintVerticalLevelZones(painter, bw, height() - bw, 0, width(), bw, v, range, FHiLevelPercent, FMidLevelPercent,
                                colors);
        painter.restore();
    }
    paintSeparators(painter, bw);
}

void TNvkLevel::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt delivers the release to the widget that got the press, even when the pointer has left it;
    // such a release is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}

// Reacts to any button. Qt sends a release before and after this event, so a left double click
// also raises OnClick twice.
void TNvkLevel::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_EMIT OnDblClick();
    QWidget::mouseDoubleClickEvent(event);
}

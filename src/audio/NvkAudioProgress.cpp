/*
 * Paints a progress strip in layers and turns mouse clicks on it into seeks. Setters store the
 * values pushed in and ask for a repaint; paintEvent then derives the pixels from them, with
 * SecondsToX, ProgressRight and CueLeft mapping times to columns of the area ProgressWidth gives.
 * The waveform is reduced to one peak per column and cached until the samples or the layout
 * change, then rebuilt at the next paint. The strip and its player point at each other, and
 * SetPlayer keeps both pointers in step.
 */
#include "audio/NvkAudioProgress.h"

#include "audio/LevelZones.h"
#include "audio/NvkDXPlayer.h"
#include "audio/RepaintingSetter.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;

// A time of day as "hh:nn:ss.zzz" (withHours) or "nn:ss.zzz"; hours wrap at a day, minutes at an hour.
QString formatTime(qint64 ms, bool withHours)
{
    // The remainder keeps the sign of ms, so a negative time is lifted by one day: -1 becomes
    // 86399999 and shows as 23:59:59.999.
    ms %= kMsPerDay;
    if (ms < 0)
        ms += kMsPerDay;
    const qint64 hours = ms / 3600000, minutes = ms / 60000 % 60, seconds = ms / 1000 % 60, millis = ms % 1000;
    const QString rest = QStringLiteral("%1:%2.%3")
                             .arg(minutes, 2, 10, QLatin1Char('0'))
                             .arg(seconds, 2, 10, QLatin1Char('0'))
                             .arg(millis, 3, 10, QLatin1Char('0'));
    return withHours ? QStringLiteral("%1:").arg(hours, 2, 10, QLatin1Char('0')) + rest : rest;
}

// Rounds to the nearest millisecond instead of cutting: 1.9996 s gives 2000, not 1999.
qint64 toMs(double seconds) { return qint64(std::llround(seconds * 1000.0)); }

const QColor kEdgeShadow(128, 128, 128);
const QColor kEdgeHighlight(255, 255, 255);
const QColor kEdgeDarkShadow(64, 64, 64);
const QColor kEdgeLight(212, 208, 200);

// Draws a one-pixel frame just inside r. The right and bottom lines come last, so the top right
// and bottom left corner pixels take the bottomRight color.
void edgeLine(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

// A Delphi-style rectangle: left and top included, right and bottom excluded.
QRect span(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

TNvkAudioProgress::TNvkAudioProgress(QWidget *parent) : QWidget(parent), FWaveSamples(new TIntegerList(this))
{
    // Qt no longer clears the widget before paintEvent, so the painting has to lay down its own
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(FWaveSamples, &TIntegerList::OnChange, this, &TNvkAudioProgress::WaveSamplesChanged);
    // Fills FCueCaption, which would otherwise stay empty until the first cue arrives; 0 gives
    // "00:00.00".
    SetCue(0);
}

// Makes the player drop its pointer to the strip while the strip's own fields still exist.
TNvkAudioProgress::~TNvkAudioProgress() { SetPlayer(nullptr); }

void TNvkAudioProgress::SetTimeleftStyle(TTimeleftStyle Value) { setAndRepaint(this, FTimeleftStyle, Value); }

void TNvkAudioProgress::SetTimeleftOffset(const QDateTime &Value) { setAndRepaint(this, FTimeleftOffset, Value); }

void TNvkAudioProgress::SetCtl3D(bool Value) { setAndRepaint(this, FCtl3D, Value); }

void TNvkAudioProgress::SetColor(const QColor &Value) { setAndRepaint(this, FColor, Value); }
void TNvkAudioProgress::SetCueColor(const QColor &Value) { setAndRepaint(this, FCueColor, Value); }
void TNvkAudioProgress::SetIntroColor(const QColor &Value) { setAndRepaint(this, FIntroColor, Value); }
void TNvkAudioProgress::SetProgressColor(const QColor &Value) { setAndRepaint(this, FProgressColor, Value); }
void TNvkAudioProgress::SetStyle(TAudioProgressStyle Value) { setAndRepaint(this, FStyle, Value); }
void TNvkAudioProgress::SetLevelBackgroundColor(const QColor &Value)
{
    setAndRepaint(this, FLevelBackgroundColor, Value);
}
void TNvkAudioProgress::SetMaxLevelValue(short Value) { setAndRepaint(this, FMaxLevelValue, Value); }
void TNvkAudioProgress::SetMinLevelValue(short Value) { setAndRepaint(this, FMinLevelValue, Value); }
void TNvkAudioProgress::SetHiLevelColor(const QColor &Value) { setAndRepaint(this, FHiLevelColor, Value); }
void TNvkAudioProgress::SetMidLevelColor(const QColor &Value) { setAndRepaint(this, FMidLevelColor, Value); }
void TNvkAudioProgress::SetLowLevelColor(const QColor &Value) { setAndRepaint(this, FLowLevelColor, Value); }
void TNvkAudioProgress::SetHiLevelPercent(int Value) { setAndRepaint(this, FHiLevelPercent, Value); }
void TNvkAudioProgress::SetMidLevelPercent(int Value) { setAndRepaint(this, FMidLevelPercent, Value); }
void TNvkAudioProgress::SetLevelBorder(bool Value) { setAndRepaint(this, FLevelBorder, Value); }
void TNvkAudioProgress::SetWaveColor(const QColor &Value) { setAndRepaint(this, FWaveColor, Value); }
void TNvkAudioProgress::SetPaintFadeTime(bool Value) { setAndRepaint(this, FPaintFadeTime, Value); }
void TNvkAudioProgress::SetPaintCueIn(bool Value) { setAndRepaint(this, FPaintCueIn, Value); }
void TNvkAudioProgress::SetCueInColor(const QColor &Value) { setAndRepaint(this, FCueInColor, Value); }
void TNvkAudioProgress::SetFadeColor(const QColor &Value) { setAndRepaint(this, FFadeColor, Value); }
void TNvkAudioProgress::SetDuration(double Value) { setAndRepaint(this, FDuration, Value); }
void TNvkAudioProgress::SetIntro(double Value) { setAndRepaint(this, FIntro, Value); }
void TNvkAudioProgress::SetTitle(const QString &Value) { setAndRepaint(this, FTitle, Value); }
void TNvkAudioProgress::SetPerformer(const QString &Value) { setAndRepaint(this, FPerformer, Value); }
void TNvkAudioProgress::SetAuthor(const QString &Value) { setAndRepaint(this, FAuthor, Value); }
void TNvkAudioProgress::SetCode(const QString &Value) { setAndRepaint(this, FCode, Value); }

void TNvkAudioProgress::SetVisibleElements(TProgressElementsSet Value)
{
    FVisibleElements = Value;
    FDisplaySamples.clear();  // the progress width may have changed
    update();
}

void TNvkAudioProgress::SetLevelsWidth(int Value)
{
    FLevelsWidth = Value;
    // Both meters use this width, so going from 10 to 12 narrows the progress area by 4 pixels
    // while they are shown, and the cached columns no longer fit.
    FDisplaySamples.clear();
    update();
}

void TNvkAudioProgress::SetShowWave(bool Value) { setAndRepaint(this, FShowWave, Value); }

void TNvkAudioProgress::SetFadeTimeMS(int Value)
{
    FFadeTimeMS = Value < 1 ? 0 : Value;
    update();
}

void TNvkAudioProgress::SetPlayer(TNvkDXPlayer *Value)
{
    if (FPlayer == Value)
        return;
    TNvkDXPlayer *old = FPlayer;
    // Stored before the other side is called: SetAudioProgress checks Player(), finds the change
    // already made and does not call back here.
    FPlayer = Value;
    if (old && old->AudioProgress() == this)
        old->SetAudioProgress(nullptr);
    if (Value && Value->AudioProgress() != this)
        Value->SetAudioProgress(this);
    update();
}

void TNvkAudioProgress::SetPosition(double Seconds) { setAndRepaint(this, FPosition, Seconds); }

void TNvkAudioProgress::SetCue(double SecondsBeforeEnd)
{
    FCue = SecondsBeforeEnd;
    FCueCaption = formatTime(toMs(FCue), false).left(8);
    update();
}

void TNvkAudioProgress::SetLeftLevel(short Value)
{
    // std::clamp needs a lower bound that is not above the upper one; std::max keeps that true
    // when the minimum is set above the maximum. With bounds of 0 and 90, a level of 120 is stored
    // as 90.
    FLeftLevel = std::clamp(Value, FMinLevelValue, std::max(FMinLevelValue, FMaxLevelValue));
    if (ShowAudioLevel())
        update();
}

void TNvkAudioProgress::SetRightLevel(short Value)
{
    FRightLevel = std::clamp(Value, FMinLevelValue, std::max(FMinLevelValue, FMaxLevelValue));
    if (ShowAudioLevel())
        update();
}

double TNvkAudioProgress::IntroTimeLeft() const { return FPosition <= FIntro ? FIntro - FPosition : 0.0; }

// The 8 pixels are the gaps beside and between the meters: a strip 300 wide with meters of 10
// leaves 300 - 20 - 8 = 272.
int TNvkAudioProgress::ProgressWidth() const { return ShowAudioLevel() ? width() - 2 * FLevelsWidth - 8 : width(); }

int TNvkAudioProgress::SecondsToX(double Seconds) const
{
    if (FDuration == 0)
        return 0;
    // With a progress width of 304 and a duration of 200 s, 50 s lands on 300 * 50 / 200 + 2 = 77.
    // The result is not limited, so a time well past the duration lands outside the progress area.
    return Nearest((ProgressWidth() - 4) * Seconds / FDuration) + 2;
}

int TNvkAudioProgress::ProgressRight() const
{
    const double percent = FDuration == 0 ? 0.0 : FPosition * 100.0 / FDuration;
    // Rounding up makes the first moments visible: 0.1 s of 200 s in a width of 304 gives 0.15, so
    // the edge is 1 + 2 = 3, one pixel of bar inside the 3D frame.
    return int(std::ceil((ProgressWidth() - 4) * percent / 100.0)) + 2;
}

int TNvkAudioProgress::CueLeft() const
{
    // The cue counts back from the end, so its distance is taken off the right side: with a width
    // of 304, 200 s and a cue of 10 s, 304 - 17 - 2 = 285.
    if ((FVisibleElements & veCue) && FCue > 0)
        return ProgressWidth() - SecondsToX(FCue) - 2;
    return ProgressWidth() - 2;
}

QString TNvkAudioProgress::TimeCaption() const
{
    const double value = FTimeleftStyle == tsShowRemaining ? FDuration - FPosition : FPosition;
    qint64 ms = toMs(value);
    // The offset turns played time into a time of day: 90 s played from 14:00 shows "14:01:30.0",
    // and formatTime wraps it at midnight.
    if (FTimeleftStyle == tsShowPlayed && FTimeleftOffset.isValid())
        ms += FTimeleftOffset.time().msecsSinceStartOfDay();
    if (!(FVisibleElements & veTimeLeft) || ms <= 0)
        return QString();
    return formatTime(ms, true).left(10);
}

QString TNvkAudioProgress::IntroCaption() const
{
    const double left = IntroTimeLeft();
    if (!(FVisibleElements & veIntroTimeLeft) || left <= 0 || FIntro <= 0)
        return QString();
    // Cuts to tenths without rounding: an intro of 12 s at position 4.75 leaves 7.25 s, shown as
    // "00:07.2".
    return formatTime(toMs(left), false).left(7);
}

void TNvkAudioProgress::WaveSamplesChanged()
{
    // PaintWave compares only the cache's size with the width, so new samples at the same width
    // would otherwise keep the old picture. The cache goes even while the wave is hidden, since it
    // may be shown later.
    FDisplaySamples.clear();
    if (FShowWave)
        update();
}

void TNvkAudioProgress::resizeEvent(QResizeEvent *event)
{
    FDisplaySamples.clear();
    QWidget::resizeEvent(event);
}

void TNvkAudioProgress::RebuildDisplaySamples()
{
    const int n = ProgressWidth();
    const int c = FWaveSamples->Count();
    FDisplaySamples.clear();
    FDisplayMax = 0;
    if (n <= 0 || c == 0)
        return;
    const double step = double(c) / n;
    FDisplaySamples.resize(n);
    for (int i = 0; i < n; ++i) {
        int high = std::min(int(step * (i + 1)), c - 1);
        // A column starts one sample after the end of the column before: 1000 samples over 250
        // columns give a step of 4, so column 1 covers samples 5 to 8. With fewer samples than
        // columns, low is held at high and neighbouring columns repeat a sample.
        int low = std::max(0, std::min(int(step * i) + 1, high));
        // Starting from 0 makes negative samples count as 0.
        int value = 0;
        for (int k = low; k <= high; ++k)
            value = std::max(value, FWaveSamples->Items(k));
        FDisplaySamples[i] = value;
        FDisplayMax = std::max(FDisplayMax, value);
    }
}

void TNvkAudioProgress::PaintZones(QPainter &painter)
{
    const int pw = ProgressWidth(), h = height();
    painter.fillRect(span(0, 0, pw, h), FColor);
    if (FVisibleElements & veIntro)
        painter.fillRect(span(2, 2, SecondsToX(FIntro), h - 2), FIntroColor);
    // The cue zone is painted last and covers an intro that reaches into it. With no cue to show,
    // CueLeft leaves just the last two columns, filled with the background color.
    const bool cueShown = (FVisibleElements & veCue) && FCue > 0;
    painter.fillRect(span(CueLeft(), 1, pw, h - 1), cueShown ? FCueColor : FColor);
}

void TNvkAudioProgress::PaintWave(QPainter &painter)
{
    if (FWaveSamples->Count() == 0)
        return;
    if (FDisplaySamples.size() != ProgressWidth())
        RebuildDisplaySamples();
    const int n = int(FDisplaySamples.size());
    if (n == 0 || FDisplayMax <= 0)
        return;
    const int h = height(), pw = ProgressWidth();
    for (int i = 0; i < n; ++i) {
        const int x = i * pw / n;
        // The highest peak reaches half the height: with a height of 40, a column at half of
        // FDisplayMax gives 10, so top is 30 and rows 31 to 39 are filled.
        const int top = h - Nearest(FDisplaySamples[i] * (h / 2.0) / FDisplayMax);
        if (top < h)
            painter.fillRect(span(x, top + 1, x + 1, h), FWaveColor);
    }
}

int TNvkAudioProgress::CaptionTop(int Row) const
{
    int rows = (FStyle == asMulti && !FTitle.isEmpty()) ? 2 : 1;
    if (FVisibleElements & veTimeLeft)
        ++rows;
    // Doubling the rows squeezes the captions into the upper half, above the waveform: a height of
    // 64 with three rows gives 20 pixels each, with six rows 10.
    if (FShowWave)
        rows *= 2;
    const double h = (height() - 4) / double(rows);
    double points = font().pointSizeF();
    // A font sized in pixels reports a point size of -1, so the size is converted at 72 points to
    // the inch: 16 pixels at 96 dpi make 12.
    if (points <= 0)
        points = font().pixelSize() * 72.0 / logicalDpiY();
    // Row counts from 1. With rows of 20 and a 10 point font, row 2 starts at 20 + 5 + 2 = 27.
    return int((Row - 1) * h) + std::max(0, int((h - points) / 2)) + 2;
}

QString TNvkAudioProgress::FitText(const QString &Text) const
{
    const QFontMetrics metrics(font());
    QString fitted = Text;
    // Characters go from the end until the rest fits; if not even one fits, the empty text ends
    // the loop.
    while (!fitted.isEmpty() && metrics.horizontalAdvance(fitted) > ProgressWidth() - 3)
        fitted.chop(1);
    return fitted;
}

void TNvkAudioProgress::PaintCaptions(QPainter &painter)
{
    const QFontMetrics metrics(font());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const int pw = ProgressWidth();
    const auto centred = [&](int textWidth) { return std::max(3, (pw - textWidth) / 2); };
    const auto textAt = [&](int x, int row, const QString &text) {
        // drawText takes the baseline, not the top, hence the ascent.
        painter.drawText(x, CaptionTop(row) + metrics.ascent(), text);
    };

    if (FStyle == asMulti) {
        const QString performer = FitText(FPerformer);
        textAt(centred(metrics.horizontalAdvance(performer)), 1, performer);
        const QString title = FitText(FTitle);
        textAt(centred(metrics.horizontalAdvance(title)), 2, title);
    } else {
        QString line = FPerformer;
        if (!FPerformer.isEmpty() && !FTitle.isEmpty())
            line += QStringLiteral(" - ");
        line += FTitle;
        // Centring on the uncut line is harmless: a line that FitText shortens is at least pw - 2
        // wide, so its start would be 1 or less and becomes 3.
        textAt(centred(metrics.horizontalAdvance(line)), 1, FitText(line));
    }

    // The time, intro and cue captions share this row: centred, from x = 4, and ending 4 pixels
    // before the right edge.
    const int timeRow = FStyle == asMulti ? 3 : 2;
    const QString time = TimeCaption();
    if (!time.isEmpty())
        textAt(centred(metrics.horizontalAdvance(time)), timeRow, time);
    const QString intro = IntroCaption();
    if (!intro.isEmpty())
        textAt(4, timeRow, intro);
    if ((FVisibleElements & veCueTime) && FCue > 0)
        textAt(pw - 4 - metrics.horizontalAdvance(FCueCaption), timeRow, FCueCaption);
}

void TNvkAudioProgress::PaintBorder(QPainter &painter)
{
    const int pw = ProgressWidth(), h = height();
    if (FCtl3D) {
        edgeLine(painter, span(0, 0, pw, h), kEdgeShadow, kEdgeHighlight);
        edgeLine(painter, span(1, 1, pw - 1, h - 1), kEdgeDarkShadow, kEdgeLight);
    } else {
        // One column wider than the progress area: while the meters are shown, the right line
        // falls on column pw, which PaintLevelBackground skips by starting at pw + 1.
        edgeLine(painter, span(0, 0, pw + 1, h), Qt::black, Qt::black);
    }
}

void TNvkAudioProgress::PaintLevelBackground(QPainter &painter)
{
    painter.fillRect(span(ProgressWidth() + 1, 0, width(), height()), FLevelBackgroundColor);
}

QRect TNvkAudioProgress::LevelRect(bool Left) const
{
    // A strip 300 wide with meters of 10 puts the left one in columns 276 to 285 and the right one
    // in 288 to 297.
    const int x = Left ? width() - 2 * FLevelsWidth - 4 : width() - FLevelsWidth - 2;
    return QRect(x, 0, FLevelsWidth, height());
}

void TNvkAudioProgress::PaintLevels(QPainter &painter)
{
    const double range = double(FMaxLevelValue) - FMinLevelValue;
    const LevelZoneColors colors{FHiLevelColor, FMidLevelColor, FLowLevelColor};
    // With a frame, the zones get columns one pixel further in on each side, so they stay off the
    // lines drawn just before them.
    const int b = FLevelBorder ? 1 : 0;
    for (const bool left : {true, false}) {
        const QRect r = LevelRect(left);
        const double v = double(left ? FLeftLevel : FRightLevel) - FMinLevelValue;
        if (FLevelBorder)
            edgeLine(painter, r, Qt::black, Qt::black);
        PaintVerticalLevelZones(painter, r.left() + b, r.left() + r.width() - b, r.top(), r.height(), b, v, range,
                                FHiLevelPercent, FMidLevelPercent, colors);
    }
}

void TNvkAudioProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int h = height();
    // Later steps paint over earlier ones; the border follows the zones, bar and captions so that
    // they cannot cover it.
    PaintZones(painter);
    if (FDuration != 0 && FPosition * 100.0 / FDuration > 0) {
        const int m = FCtl3D ? 2 : 1;
        const int bottom = FCtl3D ? h - 2 : h - 1;
        painter.fillRect(span(m, m, ProgressRight(), bottom), FProgressColor);
    }
    if (FShowWave)
        PaintWave(painter);
    if (FPaintFadeTime) {
        const int cueLeft = CueLeft();
        const int fade = FFadeTimeMS < 1 ? 0 : SecondsToX(FFadeTimeMS / 1000.0);
        painter.setPen(FFadeColor);
        // A diagonal from the cue's start at the top to the fade's end at the bottom. For 3 s of
        // 200 s in a width of 304, 4.5 rounds to the even 4, plus 2 makes 6, so a line from 285
        // ends at 291. A fade of 0 gives a vertical line.
        painter.drawLine(cueLeft, 0, std::min(cueLeft + fade, ProgressWidth() - 2), h);
    }
    // FPlayer is a QPointer and reads as null once the player is destroyed, so it is tested first.
    if (FPlayer && FPaintCueIn && FPlayer->CueInEnabled() && FPlayer->CueInSecs() > 0) {
        const int x = SecondsToX(FPlayer->CueInSecs());
        painter.fillRect(span(x, 4, x + 1, h - 4), FCueInColor);
    }
    PaintCaptions(painter);
    PaintBorder(painter);
    PaintLevelBackground(painter);
    if (ShowAudioLevel())
        PaintLevels(painter);
}

void TNvkAudioProgress::mousePressEvent(QMouseEvent *event)
{
    const Qt::KeyboardModifiers held = event->modifiers();
    const int x = int(event->position().x());
    // Further keys do no harm: with Control required, Control and Shift together also seek.
    if (FAllowChangePosition && (held & FChangePositionShiftButtons) == FChangePositionShiftButtons) {
        const double newPosition = x * FDuration / (ProgressWidth() - 4);
        bool handled = false;
        // handled goes by reference, so a slot has to run within the emit, through a direct
        // connection, to stop the seek below.
        Q_EMIT OnClickToPosition(FPosition, newPosition, FDuration, event->button(), handled);
        if (!handled && FPlayer) {
            // The left button seeks to the clicked time, the right one to half a second before the
            // player's cue: 189.5 s for a cue of 10 s in a 200 s file.
            if (event->button() == Qt::LeftButton)
                FPlayer->SetPosition(newPosition);
            else if (event->button() == Qt::RightButton)
                FPlayer->SetPosition(FPlayer->GetDuration() - (FPlayer->Cue() + 0.5));
        }
    }
    Q_EMIT OnMouseDown(event->button(), held, x, int(event->position().y()));
    QWidget::mousePressEvent(event);
}

void TNvkAudioProgress::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT OnMouseMove(event->modifiers(), int(event->position().x()), int(event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void TNvkAudioProgress::mouseReleaseEvent(QMouseEvent *event)
{
    Q_EMIT OnMouseUp(event->button(), event->modifiers(), int(event->position().x()), int(event->position().y()));
    // Qt sends the release to the widget that got the press even when the pointer has left it, so
    // a click counts only if it ends inside.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT OnClick();
    QWidget::mouseReleaseEvent(event);
}

void TNvkAudioProgress::mouseDoubleClickEvent(QMouseEvent *event)
{
    Q_EMIT OnDblClick();
    // QWidget's handler calls mousePressEvent, so a double click also runs the seek test and emits
    // OnMouseDown, after OnDblClick.
    QWidget::mouseDoubleClickEvent(event);
}

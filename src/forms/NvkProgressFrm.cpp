#include "forms/NvkProgressFrm.h"

#include "core/ActionHandler.h"
#include "core/TimeLeft.h"
#include "platform/Errors.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Layout of the window as designed: client size at creation, margins, and the rows of one level.
constexpr int kDesignWidth = 271;
constexpr int kDesignHeight = 44;
constexpr int kMargin = 16;
constexpr int kRowHeight = 40;
constexpr int kBarTop = 23;
constexpr int kLabelTop = 8;
constexpr int kBarHeight = 16;
constexpr int kCancelLeft = 97;
constexpr int kCancelWidth = 75;
constexpr int kCancelHeight = 25;

QRect screenGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

// The count the bar shows; the time left follows it once the pace is known.
const QString kCountFormat = QStringLiteral("%v de %m");

// A load steps once per row: the count is painted again at most this often, and the time left, which
// changes slowly, worked out again at most this often.
constexpr qint64 kCountRefreshMs = 100;
constexpr qint64 kTimeLeftRefreshMs = 1000;

// Relative luminance (0 black to 1 white) as readability guidelines weigh the three channels.
double luminance(const QColor &colour)
{
    const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// A flat gauge with its count centred on it. The fill is navy on a light theme, as designed, and the
// theme's highlight on a dark one, where navy would hardly show on the dark groove. The count is drawn
// over the fill in black or white, whichever stands out more from it, and over the rest in the theme's
// text colour: readable on both, whatever the style would draw.
class CountBar : public QProgressBar {
public:
    explicit CountBar(QWidget *parent) : QProgressBar(parent)
    {
        // The count is painted here, as often as the window asks: a bar that shows "%v" itself repaints
        // at once for every new value, which would cost a load more than its rows.
        setTextVisible(false);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base paints first only to note the value painted, by which it decides when a new value needs
        // painting at all; all of it is painted over.
        QProgressBar::paintEvent(event);
        const QPalette &colours = palette();
        const bool lightTheme = colours.color(QPalette::Base).lightness() >= 128;
        const QColor fill = lightTheme ? QColor(0, 0, 128) : colours.color(QPalette::Highlight);
        // Black and white stand out equally from a fill of this luminance.
        constexpr double kEvenContrast = 0.179;
        const QColor textOnFill = luminance(fill) > kEvenContrast ? Qt::black : Qt::white;

        QPainter painter(this);
        painter.fillRect(rect(), colours.color(QPalette::Base));
        painter.setPen(colours.color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        const QRect inside = rect().adjusted(1, 1, -1, -1);
        const qint64 span = qint64(maximum()) - minimum();
        const int filled = span > 0 ? int(inside.width() * (qint64(value()) - minimum()) / span) : 0;
        const QRect done(inside.left(), inside.top(), filled, inside.height());
        painter.fillRect(done, fill);

        const QString count = text();
        painter.setClipRect(done);
        painter.setPen(textOnFill);
        painter.drawText(inside, Qt::AlignCenter, count);
        painter.setClipRect(inside.adjusted(filled, 0, 0, 0));
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(inside, Qt::AlignCenter, count);
    }
};

}  // namespace

TNvkfrmProgress::TNvkfrmProgress() : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("NvkfrmProgress"));
    setWindowTitle(QStringLiteral("Por favor espere..."));

    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setGeometry(kCancelLeft, 0, kCancelWidth, kCancelHeight);
    btnCancelar->hide();
    connectAction(btnCancelar, &QPushButton::clicked, this, &TNvkfrmProgress::btnCancelarClick);

    setClientSize(kDesignWidth, kDesignHeight);
    const QRect screen = screenGeometry();
    move(screen.x() + (screen.width() - kDesignWidth) / 2, screen.y() + (screen.height() - kDesignHeight) / 2);
}

int TNvkfrmProgress::AddBar(int Max, const QString &Text, int Levels, bool StayOnTop, bool Cancelable)
{
    SetStayOnTop(StayOnTop);
    if (Max < 0 || Levels < 1)
        throw EAssertionFailed(QStringLiteral("TNvkfrmProgress.AddBar: Max = %1, Levels = %2 (se requiere "
                                              "Max >= 0 y Levels >= 1)")
                                   .arg(Max)
                                   .arg(Levels));

    barLimit_ = std::max({int(bars_.size()), Levels, barLimit_});
    const int result = nextLevel_++;
    if (bars_.size() >= barLimit_)
        return result;  // the level exists for its caller but shows nothing

    const int row = int(bars_.size());
    auto *bar = new CountBar(this);
    bar->setObjectName(QStringLiteral("bar%1").arg(row));
    bar->setRange(0, Max);
    bar->setValue(0);
    bar->setFormat(kCountFormat);
    bar->setGeometry(kMargin, kRowHeight * row + kBarTop, width() - 2 * kMargin, kBarHeight);
    bar->show();
    bars_.append(bar);
    clocks_.append(BarClock());
    clocks_.last().started.start();

    auto *label = new QLabel(Text, this);
    label->setObjectName(QStringLiteral("label%1").arg(row));
    label->adjustSize();
    label->move(kMargin, kRowHeight * row + kLabelTop);
    label->show();
    labels_.append(label);

    const QRect screen = screenGeometry();
    if (width() < label->width() + 2 * kMargin) {
        const int clientWidth = std::min(label->width() + 2 * kMargin, screen.width());
        setClientSize(clientWidth, height());
        move(screen.x() + (screen.width() - clientWidth) / 2, y());
    }

    if (Cancelable)
        btnCancelar->show();  // stays visible for the life of the window

    int clientHeight = kRowHeight * int(bars_.size()) + 24;
    if (btnCancelar->isVisibleTo(this)) {
        btnCancelar->move(btnCancelar->x(), std::max(clientHeight, btnCancelar->y()));
        clientHeight += btnCancelar->height() + kMargin;
    }
    clientHeight = std::max(clientHeight, height());  // the window never shrinks
    setClientSize(width(), clientHeight);
    move(x(), screen.y() + (screen.height() - clientHeight) / 2);

    show();
    if (result == 0)
        QCoreApplication::processEvents();  // paint before the work begins
    return result;
}

void TNvkfrmProgress::StepBar(int Level, int Delta, const QString &Text)
{
    if (QProgressBar *bar = barOf(Level)) {
        SetBarPosition(Level, bar->value() + Delta);
        if (!Text.isEmpty())
            SetBarText(Level, Text);
    }
}

void TNvkfrmProgress::SetBarPosition(int Level, int Value)
{
    // QProgressBar ignores a value outside its range; a gauge clamps it instead.
    if (QProgressBar *bar = barOf(Level)) {
        bar->setValue(std::clamp(Value, 0, bar->maximum()));
        refreshBarText(Level);
    }
}

void TNvkfrmProgress::SetBarMax(int Level, int Value)
{
    if (QProgressBar *bar = barOf(Level)) {
        const int maximum = std::max(0, Value);
        const int position = std::min(bar->value(), maximum);
        bar->setMaximum(maximum);  // resets the bar when the position falls outside: set it again
        bar->setValue(position);
        refreshBarText(Level);
    }
}

void TNvkfrmProgress::refreshBarText(int Level)
{
    QProgressBar *bar = bars_.at(Level);
    BarClock &clock = clocks_[Level];
    const qint64 elapsed = clock.started.elapsed();
    const bool done = bar->value() >= bar->maximum();
    if (done || elapsed - clock.timeLeftShownAtMs >= kTimeLeftRefreshMs) {
        clock.timeLeftShownAtMs = elapsed;
        const QString timeLeft = TimeLeftText(bar->value(), bar->maximum(), elapsed);
        bar->setFormat(timeLeft.isEmpty() ? kCountFormat : kCountFormat + QStringLiteral(", ") + timeLeft);
    }
    if (done || elapsed - clock.countShownAtMs >= kCountRefreshMs) {
        clock.countShownAtMs = elapsed;
        bar->update();
    }
}

void TNvkfrmProgress::SetBarText(int Level, const QString &Text)
{
    if (barOf(Level)) {
        QLabel *label = labels_.at(Level);
        label->setText(Text);
        label->adjustSize();  // the label fits its text; only a new level widens the window
    }
}

void TNvkfrmProgress::RemoveBarsFrom(int Level)
{
    const QPointer<TNvkfrmProgress> self(this);
    while (bars_.size() >= Level + 1) {
        delete bars_.takeLast();
        delete labels_.takeLast();
        clocks_.removeLast();
        QCoreApplication::processEvents();
        if (!self)
            return;  // a handler run while processing events ended the whole progress
    }
    nextLevel_ = Level;
}

void TNvkfrmProgress::SetStayOnTop(bool Value)
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == Value)
        return;
    // Changing a window flag hides the window: show it again where it was, without taking the focus.
    const bool wasVisible = isVisible();
    const bool showedWithoutActivating = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, Value);
    if (wasVisible)
        show();
    setAttribute(Qt::WA_ShowWithoutActivating, showedWithoutActivating);
}

void TNvkfrmProgress::closeEvent(QCloseEvent *event)
{
    // The window has no close button; the window manager's close shortcut is refused as well.
    if (event->spontaneous())
        event->ignore();
}

QProgressBar *TNvkfrmProgress::barOf(int Level) const
{
    return Level >= 0 && Level < bars_.size() ? bars_.at(Level) : nullptr;
}

// Sets the fixed client size (the user cannot resize the window) and keeps the children anchored: bars
// stretch with the width; the Cancel button, anchored to the top only, keeps its centre at the same
// fraction of the width.
void TNvkfrmProgress::setClientSize(int width, int height)
{
    setFixedSize(width, height);
    for (QProgressBar *bar : std::as_const(bars_))
        bar->resize(width - 2 * kMargin, kBarHeight);
    const int cancelCentre = kCancelLeft + kCancelWidth / 2;
    btnCancelar->move(cancelCentre * width / kDesignWidth - kCancelWidth / 2, btnCancelar->y());
}

void TNvkfrmProgress::btnCancelarClick()
{
    btnCancelar->setEnabled(false);
    cancelled_ = true;
}

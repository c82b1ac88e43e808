#pragma once
// The shared progress window: one bar with a text line above it per nesting level, an optional "Cancelar"
// button, grown to fit its texts and kept centred on the screen. Each bar reads "n de N" and, once the pace
// of the work is known, the time left. Callers use the functions of NvkProgress.h, never this class.

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

class TNvkfrmProgress : public QWidget {
    Q_OBJECT

public:
    TNvkfrmProgress();

    // Adds a level and returns its index. The window holds at most the largest Levels ever asked for as
    // bars; a deeper level gets its index but no bar. Max < 0 or Levels < 1 raise EAssertionFailed.
    int AddBar(int Max, const QString &Text, int Levels, bool StayOnTop, bool Cancelable);
    // The per-level operations do nothing on a level without a bar. Positions stay within 0..maximum.
    void StepBar(int Level, int Delta, const QString &Text = QString());
    void SetBarPosition(int Level, int Value);
    void SetBarMax(int Level, int Value);
    void SetBarText(int Level, const QString &Text);
    // Removes the bars (and labels) of Level and deeper; the next AddBar returns Level. Never shrinks.
    void RemoveBarsFrom(int Level);
    // Topmost or not, without moving, sizing or activating the window.
    void SetStayOnTop(bool Value);

    bool Cancelled() const { return cancelled_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QProgressBar *barOf(int Level) const;
    void setClientSize(int width, int height);
    // The bar's count "n de N", and the time left at the pace so far ("faltan H:MM:SS") once known.
    void refreshBarText(int Level);

    // When each bar began and when its count and its time left were last shown.
    struct BarClock {
        QElapsedTimer started;
        qint64 countShownAtMs = 0;
        qint64 timeLeftShownAtMs = 0;
    };
    void btnCancelarClick();

    QPushButton *btnCancelar;
    QList<QProgressBar *> bars_;  // owned as children of the window, one per displayed level
    QList<QLabel *> labels_;      // the text above each bar, same order
    QList<BarClock> clocks_;      // one per bar, same order
    int barLimit_ = 0;
    int nextLevel_ = 0;
    bool cancelled_ = false;
};

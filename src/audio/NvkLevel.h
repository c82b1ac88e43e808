/*
 * Declares a meter widget that shows one level within a settable range as a vertical or horizontal
 * bar. Its look and range are plain properties that paintEvent reads afresh, so no drawing state
 * is kept between repaints.
 */
#pragma once
// TNvkLevel: a bar-graph level meter in three colour zones (low, middle, hi), like the meters of a mixing
// desk. The player drives it with values on its 0–90 scale.

#include <QColor>
#include <QWidget>

enum TBorderStyle { bsLowered, bsRaised, bsFlat, bsNone };
enum TLevelStyle { lsHorizontal, lsVertical };

// The player holds its meters through QPointer, so a meter may be destroyed before the player, for
// example by its parent widget.
class TNvkLevel : public QWidget {
    Q_OBJECT

public:
    explicit TNvkLevel(QWidget *parent = nullptr);

    int TickHeight() const { return FTickHeight; }
    void SetTickHeight(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    short Level() const { return FLevel; }
    void SetLevel(short Value);
    short MaxValue() const { return FMaxValue; }
    void SetMaxValue(short Value);
    short MinValue() const { return FMinValue; }
    void SetMinValue(short Value);
    QColor HiLevelColor() const { return FHiLevelColor; }
    void SetHiLevelColor(const QColor &Value);
    QColor MidLevelColor() const { return FMidLevelColor; }
    void SetMidLevelColor(const QColor &Value);
    QColor LowLevelColor() const { return FLowLevelColor; }
    void SetLowLevelColor(const QColor &Value);
    int HiLevelPercent() const { return FHiLevelPercent; }
    void SetHiLevelPercent(int Value);
    int MidLevelPercent() const { return FMidLevelPercent; }
    void SetMidLevelPercent(int Value);
    TLevelStyle Style() const { return FStyle; }
    void SetStyle(TLevelStyle Value);

    // Frame width of the border style: 2 lowered or raised, 1 flat, 0 none.
    int BorderWidth() const;

Q_SIGNALS:
    void OnClick();
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void paintFrame(QPainter &painter);
    void paintSeparators(QPainter &painter, int bw);

    // Pixels between two separator lines; each line adds one more, so 4 repeats every 5 pixels.
    // Zero or less draws none.
    int FTickHeight = 0;
    TBorderStyle FBorderStyle = bsLowered;
    // The setters keep FMinValue <= FLevel <= FMaxValue; a new limit moves the level along if
    // needed.
    short FLevel = 0;
    // Matches the player's ScaleLevel: a full reading of 32768 gives 90, and half of it, 16384,
    // gives -6 + 90 = 84.
    short FMaxValue = 90;
    short FMinValue = 0;
    QColor FHiLevelColor = Qt::red;
    QColor FMidLevelColor = Qt::yellow;
    QColor FLowLevelColor = QColor(0, 255, 0);
    int FHiLevelPercent = 25;
    int FMidLevelPercent = 20;
    TLevelStyle FStyle = lsVertical;
};

#pragma once
// TCoolPanel: the container that gives the dialogs their framed look. A plain panel (children, layouts,
// mouse events) with its own painting: a frame built from eight small images (raised or lowered look), or
// a flat fill with a one-pixel border whose chosen corners are rounded.

#include <QColor>
#include <QFlags>
#include <QImage>
#include <QWidget>
#include <array>

class TCoolPanel : public QWidget {
    Q_OBJECT

public:
    enum TPanelStyle { psRised, psLowered, psFlat };
    enum TCornerKind { ckNW = 0x1, ckNE = 0x2, ckSW = 0x4, ckSE = 0x8 };
    Q_DECLARE_FLAGS(TCorners, TCornerKind)
    enum TSideKind { skTop = 0x1, skBottom = 0x2, skLeft = 0x4, skRight = 0x8 };
    Q_DECLARE_FLAGS(TSides, TSideKind)

    explicit TCoolPanel(QWidget *parent = nullptr);

    TPanelStyle PanelStyle() const { return panelStyle_; }
    void SetPanelStyle(TPanelStyle value);  // loads the frame images of that look (psFlat keeps the last)
    QColor Color() const { return color_; }
    void SetColor(const QColor &value);
    // The interior colour of the frame images for the raised and lowered looks, and whenever
    // DefaultBackgroundColor is set; otherwise the stored colour.
    QColor BackgroundColor() const;
    void SetBackgroundColor(const QColor &value);
    QColor BorderColor() const { return borderColor_; }
    void SetBorderColor(const QColor &value);
    int BorderArc() const { return borderArc_; }
    void SetBorderArc(int value);
    TCorners RoundedCorners() const { return roundedCorners_; }
    void SetRoundedCorners(TCorners value);
    TSides DrawnSides() const { return drawnSides_; }
    void SetDrawnSides(TSides value);
    bool DefaultBackgroundColor() const { return defaultBackgroundColor_; }
    void SetDefaultBackgroundColor(bool value);  // takes effect at the next paint

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum Piece { N, S, E, W, NE, NW, SE, SW, PieceCount };

    void LoadImages();
    void PaintFrame(QPainter &painter) const;
    QImage FlatImage() const;

    TPanelStyle panelStyle_ = psRised;
    QColor color_;
    QColor backgroundColor_;
    QColor borderColor_;
    int borderArc_ = 20;
    TCorners roundedCorners_;
    TSides drawnSides_;
    bool defaultBackgroundColor_ = true;
    std::array<QImage, PieceCount> images_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCoolPanel::TCorners)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCoolPanel::TSides)

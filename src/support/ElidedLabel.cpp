#include "support/ElidedLabel.h"

#include <QResizeEvent>

TElidedLabel::TElidedLabel(const QString &Name, QWidget *parent) : QLabel(parent)
{
    setObjectName(Name);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void TElidedLabel::SetFullText(const QString &Text)
{
    fullText_ = Text;
    setToolTip(Text);
    Elide();
    updateGeometry();
}

QSize TElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // A pixel or two more than the advance: elision measures with fractions of a pixel.
    return QSize(fontMetrics().horizontalAdvance(fullText_) + 2 + margins.left() + margins.right() + 2 * margin(),
                 QLabel::sizeHint().height());
}

QSize TElidedLabel::minimumSizeHint() const
{
    // Room for a few letters; the rest is shortened.
    return QSize(fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height());
}

void TElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void TElidedLabel::Elide()
{
    const int room = contentsRect().width();
    setText(room > 0 ? fontMetrics().elidedText(fullText_, Qt::ElideMiddle, room) : fullText_);
}

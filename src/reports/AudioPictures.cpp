/*
 * Turns a kind-of-audio number into one of three 16 × 16 pictures painted with QPainter.
 * IndiceImagenTipoAudio answers -1 for a kind it does not know and ImagenTipoAudio answers a null
 * pixmap for it, so a caller can chain the two without a check in between.
 */
#include "reports/AudioPictures.h"

#include <QPainter>
#include <QPainterPath>

int IndiceImagenTipoAudio(int TipoAudio)
{
    switch (TipoAudio) {
    case 2:
    case 7: return 0;
    case 1:
    case 3:
    case 5:
    case 8: return 1;
    case 4:
    case 6:
    case -1: return 2;
    default: return -1;
    }
}

namespace {

QPixmap Comercial()
{
    // A coin with a dollar sign.
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 90, 0), 1));
    painter.setBrush(QColor(240, 190, 40));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    QFont font = painter.font();
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(90, 60, 0));
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("$"));
    return pixmap;
}

QPixmap Musica()
{
    // A pair of eighth notes.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(30, 80, 170);
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawEllipse(QRectF(1.5, 10.5, 5, 4));
    painter.drawEllipse(QRectF(9.5, 9.5, 5, 4));
    painter.setPen(QPen(blue, 1.5));
    painter.drawLine(QPointF(6.2, 12.5), QPointF(6.2, 2.5));
    painter.drawLine(QPointF(14.2, 11.5), QPointF(14.2, 1.5));
    painter.setPen(QPen(blue, 2.5));
    painter.drawLine(QPointF(6.2, 3), QPointF(14.2, 2));
    return pixmap;
}

QPixmap Voz()
{
    // A microphone.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor red(190, 50, 40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(red);
    painter.drawRoundedRect(QRectF(5.5, 1, 5, 9), 2.5, 2.5);
    painter.setPen(QPen(QColor(80, 80, 80), 1.2));
    // The red brush is still set here; without this the open curve of the cup would be filled.
    painter.setBrush(Qt::NoBrush);
    QPainterPath cup;
    cup.moveTo(3.5, 7);
    cup.quadTo(3.5, 12.5, 8, 12.5);
    cup.quadTo(12.5, 12.5, 12.5, 7);
    painter.drawPath(cup);
    painter.drawLine(QPointF(8, 12.5), QPointF(8, 15));
    painter.drawLine(QPointF(5, 15), QPointF(11, 15));
    return pixmap;
}

}  // namespace

QPixmap ImagenTipoAudio(int Indice)
{
    // Painted once, at the first call, because a QPixmap needs the running GUI application and
    // could not be built as a global before it. The order must follow the indexes of
    // IndiceImagenTipoAudio: 0 Comercial, 1 Musica, 2 Voz.
    static const QPixmap pictures[] = {Comercial(), Musica(), Voz()};
    return Indice >= 0 && Indice < 3 ? pictures[Indice] : QPixmap();
}

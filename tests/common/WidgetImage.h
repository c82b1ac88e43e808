#pragma once
// Looking at what a widget paints, pixel by pixel: the widget rendered on magenta (a colour no control
// paints), and the colour at a point.

#include <QColor>
#include <QImage>
#include <QWidget>

inline QImage renderWidget(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

inline QColor colorAt(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); }

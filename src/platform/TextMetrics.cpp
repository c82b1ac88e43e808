/*
 * Measures the 52 letters as one string and divides once: an advance of 370 gives 7.
 */
#include "platform/TextMetrics.h"

QSize averageCharSize(const QFontMetrics &metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QSize extent(metrics.horizontalAdvance(letters), metrics.height());
    return QSize(extent.width() / 52, extent.height());
}

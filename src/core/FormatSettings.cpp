#include "core/FormatSettings.h"

#include <QLocale>

namespace FormatSettings {

const QLocale &Locale()
{
    // es_MX already groups thousands with "," and separates decimals with "."; the date and time
    // separators are fixed by the explicit formats above.
    static const QLocale locale = [] {
        QLocale espanol(QLocale::Spanish, QLocale::Mexico);
        espanol.setNumberOptions(QLocale::DefaultNumberOptions);
        return espanol;
    }();
    return locale;
}

void Install() { QLocale::setDefault(Locale()); }

QString TextoDuracion(qint64 Ms)
{
    const qint64 segundos = ((Ms < 0 ? -Ms : Ms) + 500) / 1000;
    const auto dos = [](qint64 n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
    return (Ms < 0 && segundos > 0 ? QStringLiteral("-") : QString()) + dos(segundos / 3600) + QLatin1Char(':')
           + dos(segundos / 60 % 60) + QLatin1Char(':') + dos(segundos % 60);
}

}  // namespace FormatSettings

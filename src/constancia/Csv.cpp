#include "constancia/Csv.h"

namespace Csv {

QString FechaIso(const QDateTime &Momento)
{
    return Momento.toString(Momento.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString Segundos(qint64 Ms)
{
    const qint64 absoluto = Ms < 0 ? -Ms : Ms;
    return (Ms < 0 ? QStringLiteral("-") : QString()) + QString::number(absoluto / 1000) + QLatin1Char('.')
           + QString::number(absoluto % 1000).rightJustified(3, QLatin1Char('0'));
}

QString Campo(const QString &Valor)
{
    if (!Valor.contains(QLatin1Char(',')) && !Valor.contains(QLatin1Char('"')) && !Valor.contains(QLatin1Char('\r'))
        && !Valor.contains(QLatin1Char('\n')))
        return Valor;
    return QLatin1Char('"') + QString(Valor).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Registro(const QStringList &Campos)
{
    QStringList campos;
    for (const QString &campo : Campos)
        campos << Campo(campo);
    return campos.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

}  // namespace Csv

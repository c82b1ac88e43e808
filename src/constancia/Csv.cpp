#include "constancia/Csv.h"

namespace Csv {

QString FechaIso(const QDateTime &Momento)
{
    return Momento.toString(Momento.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString Segundos(qint64 Ms)
{
    if (Ms % 1000 == 0)
        return QString::number(Ms / 1000);
    QString texto = QString::number(double(Ms) / 1000.0, 'f', 3);
    while (texto.endsWith(QLatin1Char('0')))
        texto.chop(1);
    return texto;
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

#include "constancia/Csv.h"

namespace Csv {

QString Campo(const QString &Valor)
{
    if (!Valor.contains(QLatin1Char(',')) && !Valor.contains(QLatin1Char('"')) && !Valor.contains(QLatin1Char('\r')) &&
        !Valor.contains(QLatin1Char('\n')))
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

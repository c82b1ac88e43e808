/*
 * Writes and reads comma-separated text. Registro passes each value through Campo, which quotes
 * what would break the format, and Lee undoes that quoting, while FechaIso and Segundos give dates
 * and durations a fixed form that does not depend on the regional settings.
 */
#include "constancia/Csv.h"

namespace Csv {

// Milliseconds appear only when they are not zero, and no time zone is added.
QString FechaIso(const QDateTime &Momento)
{
    return Momento.toString(Momento.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                       : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// The sign is handled apart because the whole part can be zero: -250 gives "-0.250", and 61005
// gives "61.005".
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
    // Inner quotes are doubled: a"b becomes "a""b".
    return QLatin1Char('"') + QString(Valor).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString Registro(const QStringList &Campos)
{
    QStringList campos;
    for (const QString &campo : Campos)
        campos << Campo(campo);
    return campos.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QList<QStringList> Lee(const QString &Texto)
{
    QList<QStringList> registros;
    QStringList registro;
    QString campo;
    bool entreComillas = false;
    bool hayRegistro = false;
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const QChar letra = Texto.at(i);
        if (entreComillas) {
            // Inside quotes, commas and line breaks are plain text. A doubled quote adds one and
            // skips its pair; a single one closes the quoted part.
            if (letra != QLatin1Char('"'))
                campo += letra;
            else if (i + 1 < Texto.size() && Texto.at(i + 1) == QLatin1Char('"'))
                campo += Texto.at(++i);
            else
                entreComillas = false;
            continue;
        }
        if (letra == QLatin1Char('"')) {
            entreComillas = true;
            hayRegistro = true;
        } else if (letra == QLatin1Char(',')) {
            registro << campo;
            campo.clear();
            hayRegistro = true;
        } else if (letra == QLatin1Char('\n')) {
            registro << campo;
            registros << registro;
            registro.clear();
            campo.clear();
            hayRegistro = false;
        } else if (letra != QLatin1Char('\r')) {
            campo += letra;
            hayRegistro = true;
        }
    }
    // Picks up a last record without a final line break; after a line break hayRegistro is false,
    // so no empty record is added.
    if (hayRegistro)
        registros << (registro << campo);
    return registros;
}

}  // namespace Csv

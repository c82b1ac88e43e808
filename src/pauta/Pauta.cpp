/*
 * Answers whether an order line applies to a date and to a time, and writes its bands and days
 * back in the notation of an order file. Cubre and EnFranja are separate tests, so a caller that
 * needs both must ask both.
 */
#include "pauta/Pauta.h"

#include <QStringList>

namespace {

// "06:00", or "06:00:30" when the seconds are not zero.
QString Hora(int Ms)
{
    // Hours are not wrapped at 24, so the end of the day, 86400000 ms, comes out as 24:00.
    QString texto = QStringLiteral("%1:%2")
                        .arg(Ms / 3600000, 2, 10, QLatin1Char('0'))
                        .arg(Ms / 60000 % 60, 2, 10, QLatin1Char('0'));
    if (Ms % 60000 != 0)
        texto += QStringLiteral(":%1").arg(Ms / 1000 % 60, 2, 10, QLatin1Char('0'));
    return texto;
}

const QString Letras = QStringLiteral("LMXJVSD");

}  // namespace

bool FranjaPauta::Contiene(const QTime &Hora) const
{
    const int ms = Hora.msecsSinceStartOfDay();
    return ms >= inicioMs && ms < finMs;
}

QString FranjaPauta::Texto() const { return Hora(inicioMs) + QLatin1Char('-') + Hora(finMs); }

// dayOfWeek gives 1 for Monday and 7 for Sunday, hence the minus one.
bool LineaPauta::Cubre(const QDate &Dia) const { return Dia >= desde && Dia <= hasta && dias[Dia.dayOfWeek() - 1]; }

bool LineaPauta::EnFranja(const QTime &Hora) const
{
    for (const FranjaPauta &franja : franjas) {
        if (franja.Contiene(Hora))
            return true;
    }
    return false;
}

QString LineaPauta::TextoFranjas() const
{
    QStringList textos;
    for (const FranjaPauta &franja : franjas)
        textos << franja.Texto();
    return textos.join(QLatin1Char('|'));
}

QString LineaPauta::TextoDias() const
{
    // Runs of days in a row are written as ranges.
    QStringList partes;
    for (int dia = 0; dia < 7;) {
        if (!dias[dia]) {
            ++dia;
            continue;
        }
        int fin = dia;
        // With L, M, X and V set, dia 0 runs to fin 2 and gives L-X, then day 4 gives V: "L-X,V".
        while (fin + 1 < 7 && dias[fin + 1])
            ++fin;
        if (fin > dia)
            partes << Letras.at(dia) + QLatin1Char('-') + Letras.at(fin);
        else
            for (int d = dia; d <= fin; ++d)
                partes << QString(Letras.at(d));
        dia = fin + 1;
    }
    return partes.join(QLatin1Char(','));
}

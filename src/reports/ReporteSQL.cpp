/*
 * Builds the MySQL text that reads the monthly log tables, and finds the stretches between aired
 * audios in the rows that come back. A range of days is first turned into its month tables; their
 * names then go into the report statement and the gap statement, and the rows of the latter feed
 * the gap search. Both statements use the same bounds, so they cover the same period. Nothing here
 * opens a connection or keeps state between calls.
 */
#include "reports/ReporteSQL.h"

#include "core/NvkStrings.h"
#include "db/DataSet.h"
#include "platform/AppContext.h"
#include "reports/EstructuraBDOndara.h"

#include <algorithm>
#include <cmath>

namespace ReporteSQL {

namespace {

const QString CRLF = QStringLiteral("\r\n");

QDateTime Medianoche(const QDate &day) { return AppContext::wallClock(day, QTime(0, 0)); }

// Hasta is the midnight after the last day: BETWEEN makes it inclusive.
QString LiteralDesde(const QDate &desde) { return FechaSQL(desde); }
QString LiteralHasta(const QDate &hasta) { return FechaSQL(hasta.addDays(1)); }

// Adds a condition to W in its own parentheses, so that an OR inside one could not change the
// meaning of the others. The first goes in without AND.
void AgregaCondicion(QString &W, const QString &c)
{
    if (W.isEmpty())
        W = QLatin1Char('(') + c + QLatin1Char(')');
    else
        W += QStringLiteral(" AND ") + CRLF + QStringLiteral("       (") + c + QLatin1Char(')');
}

// TIMEDIFF is NULL when fechafin is, and DurAire then falls back to the logged duracion. The model
// reads these columns by name, so the aliases must stay in step with its column table.
const QString SelectReporte = QStringLiteral(
    "1 as Seleccionado, \r\n"
    "        Fecha, \r\n"
    "        Clave, \r\n"
    "        Titulo, \r\n"
    "        Tipo, \r\n"
    "        ID, \r\n"
    "        TipoAudio,\r\n"
    "        fechafin, \r\n"
    "        Fuente, \r\n"
    "        CASE tipo                           \r\n"
    "             WHEN 1 THEN Interprete         \r\n"
    "             WHEN 4 THEN error              \r\n"
    "             WHEN 6 THEN Interprete         \r\n"
    "             ELSE comando                   \r\n"
    "        END as Descripcion,                 \r\n"
    "        IFNULL(TIMEDIFF(fechafin,fecha),SEC_TO_TIME(duracion)) as DurAire ");

// One part per table, joined by " UNION ".
template <typename PartFor>
QString Union(const QStringList &tablas, PartFor part)
{
    // An empty list gives an empty string, so a caller needs at least one table for a valid
    // statement. A plain UNION also drops rows that are identical in every selected column.
    QString query;
    for (const QString &table : tablas) {
        if (!query.isEmpty())
            query += QStringLiteral(" UNION ");
        query += part(table);
    }
    return query;
}

}  // namespace

QList<TablaMes> TablasDelRango(const QDate &desde, const QDate &hasta)
{
    QList<TablaMes> tables;
    // The walk goes one day past hasta because the closing midnight may fall in the next month: 30
    // to 31 May visits 1 June too and yields the tables of May and June.
    for (QDate day = desde; day <= hasta.addDays(1); day = day.addDays(1)) {
        const QString table = TablaReportes(Medianoche(day));
        // Days come in ascending order, so those of one month are adjacent and comparing with the
        // last table is enough to avoid repeats.
        if (tables.isEmpty() || tables.last().nombre != table)
            tables.append({table, QDate(day.year(), day.month(), 1)});
    }
    return tables;
}

QStringList Nombres(const QList<TablaMes> &tablas)
{
    QStringList nombres;
    for (const TablaMes &tabla : tablas)
        nombres << tabla.nombre;
    return nombres;
}

QString SQLTablasExistentes(const QList<TablaMes> &tablas)
{
    QStringList bases;
    for (const TablaMes &tabla : tablas) {
        // The part before the dot is the database. It is lowered to match LOWER(TABLE_SCHEMA), and
        // months of the same year that share a database add it once.
        const QString base = CadenaMySQL(tabla.nombre.section(QLatin1Char('.'), 0, 0).toLower());
        if (!bases.contains(base))
            bases << base;
    }
    // The filter is by database alone, so the answer can include tables outside the range. The
    // list must not be empty, as MySQL rejects IN ().
    return QStringLiteral(
               "SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES WHERE LOWER(TABLE_SCHEMA) IN (")
           + bases.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString SQLReporte(const Filtro &filtro, const QStringList &tablas)
{
    QString W;
    AgregaCondicion(W, QStringLiteral("Fecha BETWEEN ") + LiteralDesde(filtro.desde) + QStringLiteral(" AND ")
                           + LiteralHasta(filtro.hasta));
    if (!filtro.clave.isEmpty())
        AgregaCondicion(W, QStringLiteral("Clave = ") + CadenaMySQL(filtro.clave));
    AgregaCondicion(W, QStringLiteral("Tipo = 1"));
    // The two switches add separate sets of audio kinds, so turning both on lists kinds 1 to 8.
    QStringList tipos;
    if (filtro.comerciales)
        tipos << QStringLiteral("2") << QStringLiteral("7");
    if (filtro.otrosAudios)
        tipos << QStringLiteral("1") << QStringLiteral("3") << QStringLiteral("4") << QStringLiteral("5")
              << QStringLiteral("6") << QStringLiteral("8");
    // With neither switch on, -2 keeps the IN list valid while belonging to neither set.
    AgregaCondicion(W, QStringLiteral("TipoAudio IN (")
                           + (tipos.isEmpty() ? QStringLiteral("-2") : tipos.join(QLatin1Char(',')))
                           + QLatin1Char(')'));

    // Each part carries the full condition W inside parentheses, so the final ORDER BY sorts the
    // joined result and not just the last table. ID settles rows with the same Fecha.
    return Union(tablas,
                 [&](const QString &table) {
                     return QStringLiteral("(SELECT ") + SelectReporte + CRLF + QStringLiteral(" FROM ") + table + CRLF
                            + QStringLiteral(" WHERE ") + W + QLatin1Char(')');
                 })
           + CRLF + QStringLiteral("ORDER BY Fecha, ID");
}

QString SQLLocuciones(const QDate &desde, const QDate &hasta, const QStringList &tablas)
{
    const QString blanks = QStringLiteral("                    ");
    // The gap search compares each audio with the one before it, so this order across month tables
    // is essential to it.
    return Union(tablas,
                 [&](const QString &table) {
                     return QStringLiteral("(SELECT  ID, Fecha, fechafin, Duracion") + blanks + CRLF
                            + QStringLiteral(" FROM ") + table + blanks + CRLF
                            + QStringLiteral(" WHERE (Fecha BETWEEN ") + LiteralDesde(desde) + QStringLiteral(" AND ")
                            + LiteralHasta(hasta) + QStringLiteral(") AND  ") + CRLF
                            + QStringLiteral("       (Tipo = 1) AND") + blanks + CRLF
                            + QStringLiteral("       (TipoAudio <> 0) AND") + blanks + CRLF
                            + QStringLiteral("       (Fuente <> \"BOTONES\"))") + blanks;
                 })
           + QStringLiteral(" ORDER BY Fecha, ID");
}

// Walks Audios from its first row to the end and leaves its cursor there. A gap is recorded when
// the next audio starts, so the time after the last row yields none.
QList<Locucion> CalculaLocuciones(DataSet &Audios, const QDate &desde)
{
    QList<Locucion> gaps;
    QDateTime finAnterior = Medianoche(desde);
    const int fecha = Audios.fieldIndex(QStringLiteral("Fecha"));
    const int fechaFin = Audios.fieldIndex(QStringLiteral("fechafin"));
    const int duracion = Audios.fieldIndex(QStringLiteral("Duracion"));
    for (Audios.first(); !Audios.eof(); Audios.next()) {
        const QDateTime inicio = Audios.fieldValue(fecha).toDateTime();
        // The division drops the fraction: 4.9 s counts as 4 and is no gap, while 5.0 s counts as
        // 5 and is one.
        const qint64 distancia = std::abs(finAnterior.msecsTo(inicio)) / 1000;
        if (distancia >= 5)
            gaps.append({finAnterior, inicio});
        const QVariant fin = Audios.fieldValue(fechaFin);
        if (!fin.isNull()) {
            finAnterior = fin.toDateTime();
        } else {
            // Logged without its end: it still aired, from its start for its logged length (none known:
            // at least its start), so no gap may be found over it.
            const double segundos = std::max(0.0, Audios.fieldValue(duracion).toDouble());
            finAnterior = inicio.addMSecs(std::llround(segundos * 1000));
        }
    }
    return gaps;
}

}  // namespace ReporteSQL

/*
 * Connects an advertiser's order to a command's report. Lee loads the order and may narrow it to
 * one key; the result then serves to pick the report's rows worth checking and to reconcile the
 * two. Keys are compared through ClaveComparable on both sides, never as raw text.
 */
#include "cli/PautaCli.h"

#include "cli/ComandoCli.h"
#include "cli/ReporteCli.h"
#include "pauta/LecturaPauta.h"

#include <QCommandLineParser>
#include <QSet>

using Conciliacion::ClaveComparable;

namespace PautaCli {

QCommandLineOption Opcion()
{
    return {QStringLiteral("pauta"),
            QStringLiteral("Archivo CSV de la pauta del anunciante (columnas Anunciante, Orden, Clave, Desde, "
                           "Hasta, Dias, Franja, Cantidad y, opcional, Duracion)."),
            QStringLiteral("ARCHIVO")};
}

std::optional<Pauta> Lee(const QCommandLineParser &Parser)
{
    if (!Parser.isSet(QStringLiteral("pauta")))
        return std::nullopt;
    Pauta pauta;
    try {
        pauta = LecturaPauta::Lee(Parser.value(QStringLiteral("pauta")));
    } catch (const EPautaInvalida &error) {
        // Rethrown as a bad argument, so callers have one exception type to handle for everything
        // wrong with --pauta.
        throw EArgumentoInvalido(error.message());
    }
    const QString clave = Parser.value(QStringLiteral("clave"));
    // A blank --clave counts as no filter, and the whole order is returned.
    if (clave.trimmed().isEmpty())
        return pauta;
    pauta.lineas.removeIf(
        [&](const LineaPauta &linea) { return ClaveComparable(linea.clave) != ClaveComparable(clave); });
    // An order without lines is refused here, so a mistyped key is reported and not reconciled as
    // an empty order.
    if (pauta.lineas.isEmpty())
        throw EArgumentoInvalido(QStringLiteral("La pauta no tiene líneas de la clave \"%1\".").arg(clave));
    return pauta;
}

std::function<bool(int)> FilasDeLaPauta(const Pauta &Pauta, const ReporteCli &Reporte)
{
    QSet<QString> claves;
    for (const LineaPauta &linea : Pauta.lineas)
        claves.insert(ClaveComparable(linea.clave));
    const MemTable &filas = Reporte.Filas();
    const int clave = filas.fieldIndex(QStringLiteral("Clave"));
    // The set of keys is copied into the function, but the report's rows are held by reference:
    // the function must not be used after Reporte is gone, while Pauta may go earlier. The column
    // is looked up once, outside, because the function runs per row.
    return [claves, &filas, clave](int fila) {
        return claves.contains(ClaveComparable(filas.value(fila, clave).toString()));
    };
}

// The dates come from the filter the report was loaded with, so the order is judged over the same
// range as the airings.
ResultadoConciliacion Concilia(const Pauta &Pauta, const ReporteCli &Reporte, bool Verificado)
{
    const ReporteSQL::Filtro &filtro = Reporte.Origen().opciones.filtro;
    return Conciliacion::Concilia(Pauta, Reporte.Reporte().Transmisiones(), filtro.desde, filtro.hasta, Verificado);
}

}  // namespace PautaCli

// fidelos-cli conciliar: the advertiser's order (pauta) against what the Estación's log shows aired, per
// order line and day, with the totals and the missing slots, on stdout.

#include "cli/ComandoCli.h"
#include "cli/FormatoConciliacion.h"
#include "cli/PautaCli.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"
#include "cli/VerificacionCli.h"
#include "constancia/Csv.h"

#include <QCommandLineParser>

namespace {

// Reads every argument first, then loads the log, optionally checks the airings, and only then
// reconciles. The result goes to stdout in one piece at the end, so an interrupted run leaves no
// partial table there.
int Ejecuta(const QCommandLineParser &Parser)
{
    const QString formato = Parser.value(QStringLiteral("formato"));
    // The comparison is exact, so "CSV" in capitals is refused. Past this point the format is one
    // of two, which is why the choice further down needs a single test.
    if (formato != QLatin1String("jsonl") && formato != QLatin1String("csv"))
        throw EArgumentoInvalido(
            QStringLiteral("Formato desconocido en --formato: \"%1\" (use jsonl o csv).").arg(formato));
    // The default types are the same "c,o" given to Opciones at registration, and the two must
    // change together. Building the object loads no rows yet: Carga does that once the order has
    // been read.
    ReporteCli reporte(Parser, QStringLiteral("c,o"));
    // Lee returns no value when --pauta is absent. Here that is an error, while the constancia
    // command takes it as a report without an order.
    const std::optional<Pauta> pauta = PautaCli::Lee(Parser);
    if (!pauta)
        throw EArgumentoInvalido(QStringLiteral("Falta la opción --pauta (archivo CSV de la pauta)."));
    const QString carpetaSpots = VerificacionCli::CarpetaSpots(Parser);
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    const bool verificar = Parser.isSet(QStringLiteral("verificar"));
    if (verificar) {
        // Only the airings of the order's keys are checked: the others deliver nothing either way.
        QList<std::optional<ResultadoVerificacion>> resultados;
        // The local list is not read afterwards: the report keeps each result, and Concilia takes
        // them from there. FilasDeLaPauta needs the loaded rows, so this cannot move above Carga.
        if (!VerificacionCli::VerificaReporte(reporte, 30, carpetaSpots, resultados,
                                              PautaCli::FilasDeLaPauta(*pauta, reporte))) {
            // A check cut short stops the command before reconciling. Airings not yet reached
            // would otherwise count as not heard, and the order would seem to lack spots that did
            // air.
            SalidaCli::Error(QStringLiteral("Se interrumpió la verificación; no se concilió la pauta."));
            return SalidaInterrumpida;
        }
    }
    // The flag tells Concilia whether being heard is required. Without --verificar the log alone
    // decides what was aired.
    const ResultadoConciliacion resultado = PautaCli::Concilia(*pauta, reporte, verificar);
    SalidaCli::Resultado(formato == QLatin1String("csv") ? FormatoConciliacion::Csv(resultado)
                                                         : FormatoConciliacion::Jsonl(resultado));
    // What the airing check did not hear, with its status, as the Constancia lists it.
    QStringList noVerificados;
    // Each day holds its airings as indexes into resultado.transmisiones, so the date, the key and
    // the status text are looked up there.
    for (const DiaConciliado &dia : resultado.dias) {
        for (const TransmisionAsignada &asignada : dia.transmisiones) {
            const Transmision &t = resultado.transmisiones[asignada.transmision];
            if (asignada.destino == DestinoTransmision::NoVerificada)
                noVerificados << QStringLiteral("  ") + Csv::FechaIso(t.fecha) + QLatin1Char(' ') + t.clave
                                     + QStringLiteral(": ") + (t.aire ? t.textoAire : QStringLiteral("Sin verificar"));
        }
    }
    // These lines and the totals go through Linea and not Resultado, so the stdout of a cron job
    // or a pipe holds nothing but the JSONL or CSV.
    if (!noVerificados.isEmpty())
        SalidaCli::Linea(QStringLiteral("Spots no verificados al aire:\n") + noVerificados.join(QLatin1Char('\n')));
    const CifrasPauta &t = resultado.total;
    SalidaCli::Linea(QStringLiteral("Pauta: %1 spots ordenados; ").arg(t.ordenados) + t.TextoResultados());
    // The status looks only at the total of the whole order. It is SalidaConFallas when the order
    // was not fulfilled, even though the command itself ran to its end.
    return t.Cumplida() ? SalidaExito : SalidaConFallas;
}

}  // namespace

// Registers the command without porEstacion, so it works on one Estación at a time.
ComandoCli ComandoConciliacion()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("conciliar");
    comando.uso = QStringLiteral(
        "--estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD --pauta ARCHIVO [--clave CLAVE] [--tipos c,o] "
        "[--verificar [--spots CARPETA]] [--formato jsonl|csv]");
    comando.descripcion = QStringLiteral(
        "Concilia la pauta del anunciante (archivo CSV con las columnas Anunciante, Orden, Clave, Desde, Hasta, "
        "Dias, Franja, Cantidad y, opcional, Duracion) con lo transmitido del periodo. Por cada línea de la pauta "
        "y cada día escribe los spots ordenados, los transmitidos en franja, fuera de franja (el mismo día, a otra "
        "hora) e incompletos (más de 1 s más cortos que la duración ordenada), los faltantes y los extra; luego "
        "los totales por línea, por orden, por anunciante y de toda la pauta, y cada día con espacios faltantes "
        "para su reposición. Con --verificar revisa antes al aire los spots de las claves de la pauta y sólo los "
        "escuchados en la grabación cuentan como transmitidos. Estado de salida 0 si se transmitió en franja "
        "todo lo ordenado, 1 si no, 2 si los argumentos o la pauta son inválidos (cada línea mala con su número "
        "y el motivo).");
    // The base options match the ReporteCli built in Ejecuta. The order, the airing check and the
    // format are added on top.
    comando.opciones = ReporteCli::Opciones(QStringLiteral("c,o"));
    comando.opciones.append(PautaCli::Opcion());
    comando.opciones.append({QStringLiteral("verificar"),
                             QStringLiteral("Verifica al aire los spots de la pauta; sólo los escuchados cuentan.")});
    comando.opciones.append(VerificacionCli::OpcionSpots());
    comando.opciones.append({QStringLiteral("formato"), QStringLiteral("Formato de salida: jsonl (por omisión) o csv."),
                             QStringLiteral("FORMATO"), QStringLiteral("jsonl")});
    comando.ejecuta = Ejecuta;
    return comando;
}

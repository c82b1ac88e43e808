// fidelos-cli report: the rows the report window lists for the same choices, in the same order, on stdout.

#include "cli/ComandoCli.h"
#include "cli/FormatoReporte.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"

#include <QCommandLineParser>

namespace {

QString Formato(const QCommandLineParser &Parser)
{
    const QString formato = Parser.value(QStringLiteral("formato"));
    if (formato != QLatin1String("jsonl") && formato != QLatin1String("csv"))
        throw EArgumentoInvalido(
            QStringLiteral("Formato desconocido en --formato: \"%1\" (use jsonl o csv).").arg(formato));
    return formato;
}

int EjecutaEstacion(const QCommandLineParser &Parser, const QString &Estacion, const QString &Destino)
{
    const QString formato = Formato(Parser);
    ReporteCli reporte(Parser, QStringLiteral("c,o"), Estacion);
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    const bool csv = formato == QLatin1String("csv");
    QString salida = csv ? FormatoReporte::EncabezadoCsv() : QString();
    for (int fila = 0; fila < reporte.Filas().recordCount(); ++fila)
        salida += csv ? FormatoReporte::Csv(reporte.Filas(), fila) : FormatoReporte::Jsonl(reporte.Filas(), fila);
    SalidaCli::GuardaResultado(Destino, salida);
    return reporte.FallaLocuciones() ? SalidaConFallas : SalidaExito;
}

int Ejecuta(const QCommandLineParser &Parser)
{
    return EjecutaEstacion(Parser, Parser.value(QStringLiteral("estacion")), QString());
}

}  // namespace

ComandoCli ComandoReporte()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("report");
    comando.uso = QStringLiteral(
        "--estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD [--clave CLAVE] "
        "[--tipos c,o,l] [--formato jsonl|csv]\n"
        "       fidelos-cli report (--todas | --estacion NOMBRE --estacion NOMBRE ...) --salida CARPETA ...");
    comando.descripcion = QStringLiteral(
        "Lista lo transmitido por una Estación: los mismos renglones, en el mismo orden, que la ventana de "
        "reportes muestra para las mismas opciones, con las locuciones cuando se pide el tipo l. jsonl escribe "
        "un objeto por renglón con Fecha, ID, TipoAudio, Clave, Titulo, Descripcion, Fuente y DurAire "
        "(segundos, con signo; null cuando el registro no la tiene); csv, las mismas columnas con encabezado.");
    comando.opciones = ReporteCli::Opciones(QStringLiteral("c,o"));
    comando.opciones.append({QStringLiteral("formato"), QStringLiteral("Formato de salida: jsonl (por omisión) o csv."),
                             QStringLiteral("FORMATO"), QStringLiteral("jsonl")});
    comando.ejecuta = Ejecuta;
    ComandoCli::PorEstacion porEstacion;
    porEstacion.ejecuta = EjecutaEstacion;
    porEstacion.extensionDe = [](const QCommandLineParser &Parser) { return QLatin1Char('.') + Formato(Parser); };
    porEstacion.opcionesPermitidas = {QStringLiteral("clave"), QStringLiteral("tipos")};
    comando.porEstacion = porEstacion;
    return comando;
}

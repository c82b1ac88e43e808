// fidelos-cli fidelos: cuts the clip of every row of a report, as "&Generar archivos" does for the ticked
// rows of the report window: the same checks, names, margin and cutting tool.

#include "cli/ComandoCli.h"
#include "cli/LoteCli.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"

#include <QCommandLineParser>

namespace {

int Ejecuta(const QCommandLineParser &Parser)
{
    ReporteCli reporte(Parser, QStringLiteral("c,o"));
    const LoteCli lote(Parser, reporte);
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    const LoteCli::Resultado resultado = lote.Corta();
    return resultado.estado;
}

}  // namespace

ComandoCli ComandoFidelos()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("fidelos");
    comando.uso = QStringLiteral(
        "--estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD [--clave CLAVE] "
        "[--tipos c,o,l] --destino CARPETA [--segundos N] [--existentes omitir|reemplazar|numerar]");
    comando.descripcion = QStringLiteral(
        "Genera los fidelos de todos los renglones del reporte, como \"Generar archivos\" en la ventana de "
        "reportes: los mismos nombres, revisiones y margen, y la misma herramienta de corte. Un archivo que ya "
        "existe en la carpeta nunca se reemplaza sin --existentes reemplazar: por omisión ese fidelo se omite. Al "
        "final escribe un resumen con los omitidos; cada fidelo que no se pudo generar aparece en la salida de "
        "errores con su motivo.");
    comando.opciones = ReporteCli::Opciones(QStringLiteral("c,o")) + LoteCli::Opciones();
    comando.ejecuta = Ejecuta;
    return comando;
}

// fidelos-cli constancia: the Constancia de transmisión of a report (PDF, CSV and SHA256SUMS), with the
// clips cut first when asked.

#include "cli/ComandoCli.h"
#include "cli/LoteCli.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"
#include "constancia/Constancia.h"

#include <QCommandLineParser>

namespace {

int Ejecuta(const QCommandLineParser &Parser)
{
    if (Parser.isSet(QStringLiteral("verificar")))
        throw EArgumentoInvalido(QStringLiteral("La verificación al aire (--verificar) todavía no está disponible en "
                                                "esta versión; genere la constancia sin --verificar."));
    ReporteCli reporte(Parser, QStringLiteral("c"));
    const LoteCli lote(Parser, reporte);
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    EstadoSalida estado = SalidaExito;
    if (Parser.isSet(QStringLiteral("fidelos"))) {
        estado = lote.Corta().estado;
        if (estado == SalidaErrorDeUso || estado == SalidaInterrumpida)
            return estado;
    }
    const ConsultaReporte::Opciones &consulta = reporte.Consulta();
    const DatosConstancia datos =
        Constancia::Prepara(reporte.NombreEstacion(), consulta.filtro.desde, consulta.filtro.hasta, consulta.filtro.clave,
                            Constancia::Renglones(reporte.Filas()), lote.Destino());
    if (!Constancia::Escribe(datos, lote.Destino(), SalidaCli::Interrumpido)) {
        SalidaCli::Error(QStringLiteral("Se canceló la constancia; la anterior queda como estaba."));
        return SalidaInterrumpida;
    }
    const ArchivosConstancia archivos = Constancia::Nombres(datos, lote.Destino());
    SalidaCli::Resultado(QStringLiteral("Constancia de %1 transmisiones guardada en:\n%2\n%3\n%4\n")
                             .arg(datos.renglones.size())
                             .arg(archivos.pdf, archivos.csv, archivos.sumas));
    return estado;
}

}  // namespace

ComandoCli ComandoConstancia()
{
    ComandoCli comando;
    comando.nombre = QStringLiteral("constancia");
    comando.uso = QStringLiteral("--estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD [--clave CLAVE] [--tipos c,o,l] "
                                 "--destino CARPETA [--segundos N] [--fidelos] [--verificar]");
    comando.descripcion = QStringLiteral(
        "Escribe la constancia de transmisión del reporte en la carpeta destino. Se compone de: un PDF tamaño carta "
        "con cada transmisión, su fidelo y la huella SHA-256 de éste, los totales por clave y el bloque de firma "
        "y sello; la misma tabla en CSV; y SHA256SUMS, que \"sha256sum -c SHA256SUMS\" revisa. Los tres archivos "
        "aparecen juntos al final: si algo falla o se interrumpe, la constancia anterior queda intacta. Con "
        "--fidelos genera antes los fidelos en la misma carpeta; sin él, la constancia incluye los fidelos que "
        "ya estén en ella.");
    comando.opciones = ReporteCli::Opciones(QStringLiteral("c")) + LoteCli::Opciones();
    comando.opciones.append({QStringLiteral("fidelos"), QStringLiteral("Genera antes los fidelos de todos los renglones.")});
    comando.opciones.append({QStringLiteral("verificar"),
                             QStringLiteral("Verifica al aire cada transmisión (todavía no disponible).")});
    comando.ejecuta = Ejecuta;
    return comando;
}

// fidelos-cli constancia: the Constancia de transmisión of a report (PDF, CSV and SHA256SUMS), with the
// clips cut first when asked.

#include "cli/ComandoCli.h"
#include "cli/LoteCli.h"
#include "cli/PautaCli.h"
#include "cli/ReporteCli.h"
#include "cli/SalidaCli.h"
#include "cli/VerificacionCli.h"
#include "constancia/Constancia.h"
#include "constancia/Csv.h"

#include <QCommandLineParser>
#include <algorithm>

namespace {

// Checks every spot on air (the loaded report keeps each result for the Constancia); the spots not
// verified are listed on stderr, as the batch's summary lists them. False when Ctrl+C stopped the check.
bool Verifica(ReporteCli &Reporte, const QString &CarpetaSpots, EstadoSalida &Estado)
{
    QList<std::optional<ResultadoVerificacion>> resultados;
    const bool completo = VerificacionCli::VerificaReporte(Reporte, 30, CarpetaSpots, resultados);
    const QList<RenglonConstancia> renglones = Reporte.Reporte().RenglonesConstancia({});
    QStringList noVerificados;
    for (int fila = 0; fila < resultados.size(); ++fila) {
        if (!resultados[fila])
            continue;
        if (resultados[fila]->estado == EstadoAire::Error)
            Estado = SalidaConFallas;
        if (resultados[fila]->estado != EstadoAire::Verified)
            noVerificados << QStringLiteral("  ") + Csv::FechaIso(renglones[fila].fecha) + QLatin1Char(' ')
                                 + renglones[fila].clave + QStringLiteral(": ") + renglones[fila].verificacion;
    }
    if (!noVerificados.isEmpty())
        SalidaCli::Linea(QStringLiteral("Spots no verificados al aire:\n") + noVerificados.join(QLatin1Char('\n')));
    return completo;
}

int Ejecuta(const QCommandLineParser &Parser)
{
    ReporteCli reporte(Parser, QStringLiteral("c"));
    const LoteCli lote(Parser, reporte);
    const std::optional<Pauta> pauta = PautaCli::Lee(Parser);
    const QString carpetaSpots = VerificacionCli::CarpetaSpots(Parser);
    reporte.Carga();
    if (SalidaCli::Interrumpido())
        return SalidaInterrumpida;
    EstadoSalida estado = SalidaExito;
    if (Parser.isSet(QStringLiteral("verificar")) && !Verifica(reporte, carpetaSpots, estado)) {
        SalidaCli::Error(QStringLiteral("Se interrumpió la verificación; no se escribió la constancia."));
        return SalidaInterrumpida;
    }
    if (Parser.isSet(QStringLiteral("fidelos"))) {
        const EstadoSalida cortes = lote.Corta().estado;
        if (cortes == SalidaErrorDeUso || cortes == SalidaInterrumpida)
            return cortes;
        estado = std::max(estado, cortes);
    }
    DatosConstancia datos = reporte.Reporte().PreparaConstancia({}, lote.Destino());
    if (pauta)
        datos.pauta = PautaCli::Concilia(*pauta, reporte, Parser.isSet(QStringLiteral("verificar")));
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
    comando.uso = QStringLiteral(
        "--estacion NOMBRE --desde AAAA-MM-DD --hasta AAAA-MM-DD [--clave CLAVE] [--tipos c,o,l] "
        "--destino CARPETA [--segundos N] [--existentes omitir|reemplazar|numerar] [--fidelos] [--verificar [--spots "
        "CARPETA]] [--pauta ARCHIVO]");
    comando.descripcion = QStringLiteral(
        "Escribe la constancia de transmisión del reporte en la carpeta destino. Se compone de: un PDF tamaño carta "
        "con cada transmisión, su fidelo y la huella SHA-256 de éste, los totales por clave y el bloque de firma "
        "y sello; la misma tabla en CSV; y SHA256SUMS, que \"sha256sum -c SHA256SUMS\" revisa. Los tres archivos "
        "aparecen juntos al final: si algo falla o se interrumpe, la constancia anterior queda intacta. Con "
        "--fidelos genera antes los fidelos en la misma carpeta (uno cuyo archivo ya existe se trata según "
        "--existentes: por omisión se conserva el que estaba); sin él, la constancia incluye los fidelos que "
        "ya estén en ella. Con --verificar revisa antes al aire cada spot (su audio se toma de la biblioteca de "
        "spots, del archivo registrado en la carpeta de audios de la Estación o de --spots; no se pregunta nada) "
        "y la constancia muestra el estado de cada uno; los spots no verificados se listan en la salida de "
        "errores, y una clave sin audio de referencia no detiene la constancia. Con --pauta la constancia añade la "
        "sección \"Cumplimiento "
        "de la pauta\", con las cifras de \"fidelos-cli conciliar\".");
    comando.opciones = ReporteCli::Opciones(QStringLiteral("c")) + LoteCli::Opciones();
    comando.opciones.append(
        {QStringLiteral("fidelos"), QStringLiteral("Genera antes los fidelos de todos los renglones.")});
    comando.opciones.append(
        {QStringLiteral("verificar"), QStringLiteral("Verifica al aire cada spot antes de escribir la constancia.")});
    comando.opciones.append(VerificacionCli::OpcionSpots());
    comando.opciones.append(PautaCli::Opcion());
    comando.pinta = true;  // the PDF
    comando.ejecuta = Ejecuta;
    return comando;
}

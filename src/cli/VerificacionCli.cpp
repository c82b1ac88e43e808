/*
 * Checks the spots of a loaded report against the Estación's recordings and turns single results
 * into JSON. VerificaReporte asks the report for its spots, picks the source of their reference
 * audio, and hands everything to VerificaSpots as one batch. Each result comes back through a
 * callback that stores it both in the caller's list and in the report.
 */
#include "cli/VerificacionCli.h"

#include "cli/ComandoCli.h"
#include "cli/ReporteCli.h"
#include "core/ConfigLocation.h"
#include "db/ConfigEstaciones.h"
#include "db/NvkConnection.h"
#include "verify/BibliotecaSpots.h"
#include "verify/VerificaSpots.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cmath>
#include <memory>

namespace {

// Three decimals: 0.98765 becomes 0.988.
double Redondea(double Valor) { return std::round(Valor * 1000.0) / 1000.0; }

}  // namespace

namespace VerificacionCli {

QJsonObject Objeto(const ResultadoVerificacion &Resultado)
{
    QJsonObject objeto;
    objeto.insert(QStringLiteral("status"), NombreEstado(Resultado.estado));
    // An absent offset is written as null, which keeps it distinct from a real offset of 0.
    objeto.insert(QStringLiteral("offset"), Resultado.desplazamiento ? QJsonValue(Redondea(*Resultado.desplazamiento))
                                                                     : QJsonValue(QJsonValue::Null));
    objeto.insert(QStringLiteral("coverage"), Redondea(Resultado.cobertura));
    objeto.insert(QStringLiteral("score"), Redondea(Resultado.confianza));
    objeto.insert(QStringLiteral("version"),
                  Resultado.version.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(Resultado.version));
    objeto.insert(QStringLiteral("scale"), Redondea(Resultado.escala));
    return objeto;
}

QCommandLineOption OpcionSpots()
{
    return {QStringLiteral("spots"),
            QStringLiteral("Carpeta con el audio propio de cada spot, un archivo por clave nombrado con ella "
                           "(CM-PAN.wav); sólo para esta ejecución, en lugar de la biblioteca de spots."),
            QStringLiteral("CARPETA")};
}

QString CarpetaSpots(const QCommandLineParser &Parser)
{
    if (!Parser.isSet(QStringLiteral("spots")))
        return {};
    const QString carpeta = Parser.value(QStringLiteral("spots"));
    // Checked up front so that a mistyped folder stops the command instead of making every key
    // look as if it had no audio.
    if (!QFileInfo(carpeta).isDir())
        throw EArgumentoInvalido(QStringLiteral("No se puede leer la carpeta de --spots: %1").arg(carpeta));
    return carpeta;
}

bool VerificaReporte(ReporteCli &Reporte, int VentanaSegundos, const QString &CarpetaSpots,
                     QList<std::optional<ResultadoVerificacion>> &PorFila, const std::function<bool(int)> &Alcance)
{
    const ConfigEstaciones::AjustesEstacion &estacion = Reporte.Estacion();
    if (estacion.rutaGrabex.isEmpty() || !QFileInfo(estacion.rutaGrabex).isDir())
        throw EArgumentoInvalido(
            QStringLiteral("No se encuentra la ruta de los archivos de grabex de la Estación \"%1\": \"%2\".")
                .arg(estacion.nombre, estacion.rutaGrabex));
    ReporteCargado &reporte = Reporte.Reporte();
    // Starts with an empty entry for each row, so rows that get no result remain distinguishable
    // from checked ones.
    PorFila = QList<std::optional<ResultadoVerificacion>>(reporte.Filas().recordCount());
    // Uses the log server's connection, so the report's Carga() must have succeeded before.
    const ReporteCargado::SpotsDelReporte spots = reporte.SpotsParaVerificar(Alcance, Reporte.Conexion());
    // Declared before the library, which is given a pointer to it: locals are destroyed in reverse
    // order, so the connection outlives the library.
    NvkConnection config;
    std::unique_ptr<BibliotecaSpots> biblioteca;
    if (CarpetaSpots.isEmpty()) {
        ConfigEstaciones::Conecta(config, ConfigLocation::preparedConfigDbPath());
        biblioteca = std::make_unique<BibliotecaSpots>(&config);
    }
    LoteVerificacion lote;
    lote.rutaGrabex = estacion.rutaGrabex;
    lote.rutaAudios = estacion.rutaAudios;
    lote.estacionId = estacion.id;
    // Null when a --spots folder is given; Config.db is then not opened here at all.
    lote.biblioteca = biblioteca.get();
    lote.carpetaSpots = CarpetaSpots;
    lote.ventanaSegundos = VentanaSegundos;
    lote.spots = spots.spots;
    return VerificaSpots(lote, [&](int i, const ResultadoVerificacion &resultado) {
        // The index counts spots in the batch, not rows, and filas maps it back. If row 1 of rows
        // 0 to 2 is a gap, filas holds 0 and 2, and the result with index 1 belongs to row 2.
        PorFila[spots.filas[i]] = resultado;
        reporte.PonVerificacion(spots.filas[i], resultado);
    });
}

}  // namespace VerificacionCli

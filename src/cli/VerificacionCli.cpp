#include "cli/VerificacionCli.h"

#include "cli/ComandoCli.h"
#include "cli/ReporteCli.h"
#include "verify/VerificaSpots.h"

#include <QFileInfo>
#include <cmath>

namespace {

double Redondea(double Valor) { return std::round(Valor * 1000.0) / 1000.0; }

}  // namespace

namespace VerificacionCli {

QJsonObject Objeto(const ResultadoVerificacion &Resultado)
{
    QJsonObject objeto;
    objeto.insert(QStringLiteral("status"), NombreEstado(Resultado.estado));
    objeto.insert(QStringLiteral("offset"), Resultado.desplazamiento ? QJsonValue(Redondea(*Resultado.desplazamiento))
                                                                     : QJsonValue(QJsonValue::Null));
    objeto.insert(QStringLiteral("coverage"), Redondea(Resultado.cobertura));
    objeto.insert(QStringLiteral("score"), Redondea(Resultado.confianza));
    return objeto;
}

bool VerificaReporte(ReporteCli &Reporte, int VentanaSegundos, QList<std::optional<ResultadoVerificacion>> &PorFila,
                     const std::function<bool(int)> &Alcance)
{
    const ConfigEstaciones::AjustesEstacion &estacion = Reporte.Estacion();
    if (estacion.rutaGrabex.isEmpty() || !QFileInfo(estacion.rutaGrabex).isDir())
        throw EArgumentoInvalido(
            QStringLiteral("No se encuentra la ruta de los archivos de grabex de la Estación \"%1\": \"%2\".")
                .arg(estacion.nombre, estacion.rutaGrabex));
    ReporteCargado &reporte = Reporte.Reporte();
    PorFila = QList<std::optional<ResultadoVerificacion>>(reporte.Filas().recordCount());
    const ReporteCargado::SpotsDelReporte spots = reporte.SpotsParaVerificar(Alcance, Reporte.Conexion());
    QHash<QString, QString> sinManuales;
    LoteVerificacion lote;
    lote.rutaGrabex = estacion.rutaGrabex;
    lote.rutaAudios = estacion.rutaAudios;
    lote.manuales = &sinManuales;
    lote.ventanaSegundos = VentanaSegundos;
    lote.spots = spots.spots;
    return VerificaSpots(lote, [&](int i, const ResultadoVerificacion &resultado) {
        PorFila[spots.filas[i]] = resultado;
        reporte.PonVerificacion(spots.filas[i], resultado);
    });
}

}  // namespace VerificacionCli

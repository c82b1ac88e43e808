#include "cli/VerificacionCli.h"

#include "cli/ComandoCli.h"
#include "cli/ReporteCli.h"
#include "reports/ArchivosSpots.h"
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

bool VerificaReporte(const ReporteCli &Reporte, int VentanaSegundos, QList<std::optional<ResultadoVerificacion>> &PorFila)
{
    if (Reporte.RutaGrabex().isEmpty() || !QFileInfo(Reporte.RutaGrabex()).isDir())
        throw EArgumentoInvalido(QStringLiteral("No se encuentra la ruta de los archivos de grabex de la Estación \"%1\": \"%2\".")
                                     .arg(Reporte.NombreEstacion(), Reporte.RutaGrabex()));
    PorFila = QList<std::optional<ResultadoVerificacion>>(Reporte.Filas().recordCount());
    const QList<int> filas = FilasConAudio(Reporte.Filas(), {});
    QHash<QString, QString> sinManuales;
    LoteVerificacion lote;
    lote.rutaGrabex = Reporte.RutaGrabex();
    lote.rutaAudios = Reporte.RutaAudios();
    lote.manuales = &sinManuales;
    lote.ventanaSegundos = VentanaSegundos;
    lote.spots = SpotsAVerificar(Reporte.Filas(), filas, Reporte.Conexion());
    return VerificaSpots(lote, [&](int i, const ResultadoVerificacion &resultado) { PorFila[filas[i]] = resultado; });
}

}  // namespace VerificacionCli

#include "reports/ConsultaReporte.h"

#include "clips/GeneracionFidelos.h"
#include "db/NvkDBUtils.h"
#include "core/Settings.h"

#include <QTime>

namespace ConsultaReporte {

std::unique_ptr<NvkConnection> ConectaServidor(const QString &CabinaIP)
{
    return NuevaConeccion(CabinaIP, QStringLiteral("MySQL"), Settings::mysqlUser(), Settings::mysqlPassword());
}

void Carga(MemTable &memReporte, NvkConnection &Conexion, const Opciones &opciones, bool ConProgreso,
           const std::function<void(const std::exception &)> &FallaLocuciones)
{
    CargaMemoria(memReporte, &Conexion, ReporteSQL::SQLReporte(opciones.filtro), QStringLiteral("Cargando datos ..."),
                 ConProgreso, false, true);
    if (!opciones.locuciones)
        return;
    try {
        AgregaLocuciones(memReporte, Conexion, opciones.filtro.desde, opciones.filtro.hasta);
    } catch (const std::exception &e) {
        FallaLocuciones(e);
    }
}

void AgregaLocuciones(MemTable &memReporte, NvkConnection &Conexion, const QDate &Desde, const QDate &Hasta)
{
    const auto audios = AbreQry(&Conexion, ReporteSQL::SQLLocuciones(Desde, Hasta));
    const QList<ReporteSQL::Locucion> locuciones = ReporteSQL::CalculaLocuciones(*audios, Desde);
    const QString locucion = QStringLiteral("LOCUCIÓN");
    {
        const UpdateSuspension suspendida(memReporte);
        for (const ReporteSQL::Locucion &gap : locuciones) {
            memReporte.append();
            memReporte.setValue(QStringLiteral("Seleccionado"), 1);
            memReporte.setValue(QStringLiteral("Fecha"), gap.inicio);
            memReporte.setValue(QStringLiteral("Clave"), QString());
            memReporte.setValue(QStringLiteral("Titulo"), locucion);
            memReporte.setValue(QStringLiteral("ID"), -1);
            memReporte.setValue(QStringLiteral("TipoAudio"), -1);
            memReporte.setValue(QStringLiteral("fechafin"), gap.fin);
            memReporte.setValue(QStringLiteral("Fuente"), locucion);
            memReporte.setValue(QStringLiteral("Descripcion"), locucion);
            // A gap whose end lies before its start has no time of day to show.
            const qint64 ms = gap.inicio.msecsTo(gap.fin);
            if (ms >= 0 && ms < 86400000)
                memReporte.setValue(QStringLiteral("DurAire"), QTime::fromMSecsSinceStartOfDay(int(ms)));
            memReporte.post();
        }
    }
    memReporte.sortBy(QStringLiteral("Fecha;ID"));
}

std::optional<qint64> DuracionAireMs(const DataSet &Reporte, int Fila)
{
    const QDateTime inicio = Reporte.value(Fila, Reporte.fieldIndex(QStringLiteral("Fecha"))).toDateTime();
    const QVariant fin = Reporte.value(Fila, Reporte.fieldIndex(QStringLiteral("fechafin")));
    if (!fin.isNull() && fin.toDateTime().isValid() && inicio.isValid())
        return inicio.msecsTo(fin.toDateTime());
    const QTime durAire = Reporte.value(Fila, Reporte.fieldIndex(QStringLiteral("DurAire"))).toTime();
    if (durAire.isValid())
        return durAire.msecsSinceStartOfDay();
    return std::nullopt;
}

QList<SpotDelReporte> Spots(const MemTable &memReporte)
{
    QList<SpotDelReporte> spots;
    const int seleccionado = memReporte.fieldIndex(QStringLiteral("Seleccionado"));
    const int fecha = memReporte.fieldIndex(QStringLiteral("Fecha"));
    for (int row = 0; row < memReporte.recordCount(); ++row) {
        spots.append({memReporte.value(row, seleccionado).toInt() == 1, memReporte.value(row, fecha).toDateTime(),
                      DuracionAireMs(memReporte, row).value_or(0)});
    }
    return spots;
}

}  // namespace ConsultaReporte

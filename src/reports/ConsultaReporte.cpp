/*
 * Loads the log rows of a date range into a memory table, adds the voice-over gaps when asked, and
 * reads lengths and clip entries back from it. Carga first settles which monthly tables exist,
 * then runs the report statement over them and passes the same list on to the gap search. Gap rows
 * fill the same Fecha, fechafin and DurAire fields as log rows, so DuracionAireMs and Spots treat
 * both kinds alike. A missing month ends the load before memReporte is touched.
 */
#include "reports/ConsultaReporte.h"

#include "clips/GeneracionFidelos.h"
#include "core/Settings.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"

#include <QLocale>
#include <QSet>
#include <QTime>

namespace ConsultaReporte {

namespace {

// "mayo 2012"; several: "abril 2012, mayo 2012 y junio 2012".
QString NombresDeMeses(const QList<QDate> &Meses)
{
    // A fixed locale keeps the month names Spanish whatever the language of the machine.
    const QLocale espanol(QLocale::Spanish, QLocale::Mexico);
    QStringList nombres;
    for (const QDate &mes : Meses)
        nombres << espanol.monthName(mes.month()) + QLatin1Char(' ') + QString::number(mes.year());
    // Meses must hold at least one month, since takeLast needs an element. With a single month the
    // list is empty afterwards and the name stands alone, without "y".
    const QString ultimo = nombres.takeLast();
    return nombres.isEmpty() ? ultimo : nombres.join(QStringLiteral(", ")) + QStringLiteral(" y ") + ultimo;
}

}  // namespace

std::unique_ptr<NvkConnection> ConectaServidor(const QString &CabinaIP)
{
    return NuevaConeccion(CabinaIP, QStringLiteral("MySQL"), Settings::mysqlUser(), Settings::mysqlPassword());
}

QStringList TablasDelReporte(NvkConnection &Conexion, const QDate &Desde, const QDate &Hasta)
{
    // For a range ending on 31 May 2012 the last entry can be June's table; its month is later
    // than 1 May 2012, so it may be dropped below when the server lacks it.
    QList<ReporteSQL::TablaMes> tablas = ReporteSQL::TablasDelRango(Desde, Hasta);
    // Holds "schema.table" in lower case, and existe lowers its side as well, because the case in
    // which MySQL reports names depends on the server's platform and settings.
    QSet<QString> existentes;
    const auto lista = AbreQry(&Conexion, ReporteSQL::SQLTablasExistentes(tablas));
    for (lista->first(); !lista->eof(); lista->next())
        existentes << (lista->fieldValue(0).toString() + QLatin1Char('.') + lista->fieldValue(1).toString()).toLower();
    const auto existe = [&existentes](const ReporteSQL::TablaMes &tabla) {
        return existentes.contains(tabla.nombre.toLower());
    };
    // Until the next month begins its table does not exist, and only the closing midnight would be read there.
    if (tablas.constLast().mes > QDate(Hasta.year(), Hasta.month(), 1) && !existe(tablas.constLast()))
        tablas.removeLast();
    // The missing months are all gathered before throwing, so that one message names them
    // together.
    QList<QDate> faltan;
    for (const ReporteSQL::TablaMes &tabla : tablas) {
        if (!existe(tabla))
            faltan << tabla.mes;
    }
    if (!faltan.isEmpty())
        throw ESinRegistro(QStringLiteral("No hay registro de ") + NombresDeMeses(faltan)
                           + QStringLiteral(" en el servidor ") + Conexion.hostName() + QLatin1Char('.'));
    return ReporteSQL::Nombres(tablas);
}

void Carga(MemTable &memReporte, NvkConnection &Conexion, const Opciones &opciones, bool ConProgreso,
           const std::function<void(const std::exception &)> &FallaLocuciones)
{
    // Runs before the load, so its ESinRegistro leaves the rows of memReporte as they were.
    const QStringList tablas = TablasDelReporte(Conexion, opciones.filtro.desde, opciones.filtro.hasta);
    CargaMemoria(memReporte, &Conexion, ReporteSQL::SQLReporte(opciones.filtro, tablas),
                 QStringLiteral("Cargando datos ..."), ConProgreso, false, true);
    if (!opciones.locuciones)
        return;
    // FallaLocuciones must hold a callable whenever opciones.locuciones is set, since calling an
    // empty std::function throws in turn.
    try {
        AgregaLocuciones(memReporte, Conexion, opciones.filtro.desde, opciones.filtro.hasta, tablas);
    } catch (const std::exception &e) {
        FallaLocuciones(e);
    }
}

void AgregaLocuciones(MemTable &memReporte, NvkConnection &Conexion, const QDate &Desde, const QDate &Hasta,
                      const QStringList &Tablas)
{
    // The whole list of gaps is worked out before the first append, so a failure in the query or
    // the calculation adds no rows.
    const auto audios = AbreQry(&Conexion, ReporteSQL::SQLLocuciones(Desde, Hasta, Tablas));
    const QList<ReporteSQL::Locucion> locuciones = ReporteSQL::CalculaLocuciones(*audios, Desde);
    const QString locucion = QStringLiteral("LOCUCIÓN");
    {
        // The inner block ends the suspension before sortBy runs.
        const UpdateSuspension suspendida(memReporte);
        for (const ReporteSQL::Locucion &gap : locuciones) {
            memReporte.append();
            memReporte.setValue(QStringLiteral("Seleccionado"), 1);
            memReporte.setValue(QStringLiteral("Fecha"), gap.inicio);
            memReporte.setValue(QStringLiteral("Clave"), QString());
            memReporte.setValue(QStringLiteral("Titulo"), locucion);
            // The gaps share the ID -1, which is what the sort compares when a gap and a log row
            // have the same Fecha.
            memReporte.setValue(QStringLiteral("ID"), -1);
            memReporte.setValue(QStringLiteral("TipoAudio"), -1);
            memReporte.setValue(QStringLiteral("fechafin"), gap.fin);
            memReporte.setValue(QStringLiteral("Fuente"), locucion);
            memReporte.setValue(QStringLiteral("Descripcion"), locucion);
            // A gap whose end lies before its start has no time of day to show.
            const qint64 ms = gap.inicio.msecsTo(gap.fin);
            // A QTime holds less than 24 hours, which is 86400000 ms. A gap of 90000 ms is stored
            // as 00:01:30; a longer one than the limit leaves DurAire unset, and its length still
            // comes from Fecha and fechafin.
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
    // Full date-times carry the length across midnight: 23:59:50 to 00:00:20 of the next day gives
    // 30000. An end five seconds before the start gives -5000.
    if (!fin.isNull() && fin.toDateTime().isValid() && inicio.isValid())
        return inicio.msecsTo(fin.toDateTime());
    const QTime durAire = Reporte.value(Fila, Reporte.fieldIndex(QStringLiteral("DurAire"))).toTime();
    if (durAire.isValid())
        return durAire.msecsSinceStartOfDay();
    return std::nullopt;
}

// Yields one entry per row, so an index in the list is also the row in memReporte. Only a
// Seleccionado of exactly 1 counts as chosen, which gap rows have from the start. A row without a
// known length gets 0, no longer distinguishable from a true zero.
QList<SpotDelReporte> Spots(const MemTable &memReporte)
{
    QList<SpotDelReporte> spots;
    const int seleccionado = memReporte.fieldIndex(QStringLiteral("Seleccionado"));
    const int fecha = memReporte.fieldIndex(QStringLiteral("Fecha"));
    for (int row = 0; row < memReporte.recordCount(); ++row) {
        spots.append({memReporte.value(row, seleccionado).toInt() == 1, memReporte.value(row, fecha).toDateTime(),
                      DuracionAireMs(memReporte, row).value_or(0), QString()});
    }
    return spots;
}

}  // namespace ConsultaReporte

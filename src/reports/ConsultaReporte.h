#pragma once
// Building a report without any window: the connection to an Estación's log server, the load of the log
// rows into memReporte, the voice-over gaps and the reading of a row's aired length. The report window and
// the command line both go through here, so they list exactly the same rows.

#include "platform/Errors.h"
#include "reports/ReporteSQL.h"

#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class DataSet;
class MemTable;
class NvkConnection;
struct SpotDelReporte;

namespace ConsultaReporte {

// A month of the range whose log table the server does not have: the message names the month.
FIDELOS_ERROR_CLASS(ESinRegistro, EDatabaseError)

struct Opciones {
    ReporteSQL::Filtro filtro;
    bool locuciones = false;  // add the computed voice-over gaps
    bool operator==(const Opciones &) const = default;
};

// What a loaded report belongs to. Its rows are that Estación's for those choices, whatever the choices
// shown beside them become, so every action on the rows works with this Estación.
struct Origen {
    int estacion = -1;
    QString nombreEstacion;
    Opciones opciones;
};

// A connection to the log server at CabinaIP with the program's MySQL account, or none after the retries
// of NuevaConeccion (each failure logged).
std::unique_ptr<NvkConnection> ConectaServidor(const QString &CabinaIP);

// The log tables that a report of the range reads on this server. A table there only for the closing
// midnight (a range ending on the last day of a month) is left out while the server does not have it;
// any other missing table throws ESinRegistro naming its month, before any statement reads a table.
QStringList TablasDelReporte(NvkConnection &Conexion, const QDate &Desde, const QDate &Hasta);

// Replaces the rows of memReporte with the report: the log rows of TablasDelReporte (one UNION
// statement), then, when asked, the gap rows, sorted on Fecha and ID. ConProgreso shows the load in the progress
// functions. A failure of the gap search leaves the log rows in place and is handed to FallaLocuciones; any other
// failure reaches the caller with memReporte as it was before the statement opened.
void Carga(MemTable &memReporte, NvkConnection &Conexion, const Opciones &opciones, bool ConProgreso,
           const std::function<void(const std::exception &)> &FallaLocuciones);

// Appends one row per gap of the range, read from Tablas, and sorts the table on Fecha and ID.
void AgregaLocuciones(MemTable &memReporte, NvkConnection &Conexion, const QDate &Desde, const QDate &Hasta,
                      const QStringList &Tablas);

// The aired length of a report row in milliseconds, signed: end minus start when the row has an end,
// else its DurAire; none when the log has neither.
std::optional<qint64> DuracionAireMs(const DataSet &Reporte, int Fila);

// Every row as the batch of clips sees it, in the table's order.
QList<SpotDelReporte> Spots(const MemTable &memReporte);

}  // namespace ConsultaReporte

#pragma once
// One loaded report: the rows of an Estación's log for what was asked (its Origen), that Estación's
// settings read once from Config.db, and the airing check of its rows. It is the one place that turns them
// into the batch of clips, the spots to check on air and the rows of the Constancia, so the report window
// and every command of fidelos-cli prove exactly the same thing from the same rows.

#include "clips/GeneracionFidelos.h"
#include "constancia/Constancia.h"
#include "db/ConfigEstaciones.h"
#include "db/MemTable.h"
#include "pauta/Conciliacion.h"
#include "reports/ConsultaReporte.h"
#include "verify/VerificaSpots.h"

#include <QHash>
#include <QList>
#include <exception>
#include <functional>
#include <optional>

class NvkConnection;

// An Estación as the Constancia names it: its legal identity from its settings, the machine's time zone
// when it has none.
IdentidadEstacion IdentidadDe(const ConfigEstaciones::AjustesEstacion &Estacion, const QString &Nombre);

// Records a Constancia issued for the Estación: its line in the local journal and its activity row on the
// Estación's log server (in the log database of the period's first year, which the program's account
// reaches, rather than the server's own system database). The Constancia stays written whatever fails: the
// problems are answered, one message each.
QStringList RegistraConstancia(const ConfigEstaciones::AjustesEstacion &Estacion, const DatosConstancia &Datos,
                               const ConstanciaEscrita &Escrita);

class ReporteCargado {
public:
    // Which rows an action takes: the ticked ones (the window) or all (the command line, which has no ticks).
    using Incluye = std::function<bool(int)>;

    ReporteCargado();

    // Replaces the rows with the report of Origen on Conexion (the Estación's log server) and forgets every
    // airing check. A failure of the gap search leaves the log rows and goes to FallaLocuciones; any other
    // failure reaches the caller with the rows and the Origen as they were.
    void Carga(NvkConnection &Conexion, const ConsultaReporte::Origen &Origen,
               const ConfigEstaciones::AjustesEstacion &Ajustes, bool ConProgreso,
               const std::function<void(const std::exception &)> &FallaLocuciones);

    // Whether rows were loaded (an Origen exists); the table may still be empty.
    bool Cargado() const { return origen_.has_value(); }
    const ConsultaReporte::Origen &Origen() const { return *origen_; }
    const ConfigEstaciones::AjustesEstacion &Estacion() const { return ajustes_; }
    MemTable &Filas() { return filas_; }
    const MemTable &Filas() const { return filas_; }
    bool Marcada(int Fila) const;
    // Closes the rows and forgets what they were loaded for and their airing checks.
    void Descarta();
    // Stores the folder the Estación's clips were written to, in Config and in the settings kept here.
    void GuardaRutaGuardar(NvkConnection *Config, const QString &Ruta);

    // The airing check of a row, kept by the row's start and ID (the grid may reorder the rows) until the
    // next load.
    void PonVerificacion(int Fila, const ResultadoVerificacion &Resultado);
    const ResultadoVerificacion *VerificacionDe(int Fila) const;
    void BorraVerificaciones();
    // Takes the airing checks that Otro holds for rows also loaded here (the same start and ID).
    void TomaVerificaciones(const ReporteCargado &Otro);

    // The batch of clips of the rows, each ticked row checked on air and not verified with its warning line.
    // Margen and RutaGuardar (the folder offered, or the one to cut into) are the caller's; GuardaRutaGuardar
    // stores the chosen folder as the Estación's.
    LoteFidelos Lote(int Margen, const QString &RutaGuardar,
                     std::function<void(const QString &)> GuardaRutaGuardar = {}) const;

    // The rows that Alcance takes and that aired audio of their own, as spots to check (their logged files
    // read through Conexion), with the index of each row in Filas.
    struct SpotsDelReporte {
        QList<int> filas;
        QList<SpotAVerificar> spots;
    };
    SpotsDelReporte SpotsParaVerificar(const Incluye &Alcance, NvkConnection &Conexion) const;

    // The rows that Alcance takes as Constancia rows, each with the status of its airing check.
    QList<RenglonConstancia> RenglonesConstancia(const Incluye &Alcance) const;

    // Every row as an airing to reconcile with an order, with the status of its airing check when one ran.
    QList<Transmision> Transmisiones() const;

    // The Constancia of those rows for the loaded report's Estación, range and key, issued as Emision says,
    // each row with its clip in Carpeta (the batch's folder) when there is one.
    DatosConstancia PreparaConstancia(const Incluye &Alcance, const QString &Carpeta,
                                      const EmisionConstancia &Emision) const;

private:
    QString ClaveDeFila(int Fila) const;

    MemTable filas_;
    std::optional<ConsultaReporte::Origen> origen_;
    ConfigEstaciones::AjustesEstacion ajustes_;
    QHash<QString, ResultadoVerificacion> verificaciones_;  // by start and ID of the row
};

#pragma once
// The report a command works on: the options that choose it (--estacion, --desde, --hasta, --clave,
// --tipos), the Estación's settings read from Config.db, and the loaded report, the same one the report
// window works on, so every command proves what the window proves.

#include "db/ConfigEstaciones.h"
#include "db/NvkConnection.h"
#include "reports/ConsultaReporte.h"
#include "reports/ReporteCargado.h"

#include <QCommandLineOption>
#include <QList>
#include <memory>

class QCommandLineParser;

class ReporteCli {
public:
    // The options that choose a report; TiposPorOmision is the --tipos used when the option is absent.
    static QList<QCommandLineOption> Opciones(const QString &TiposPorOmision);

    // The Estación of Config.db with that name (the exact name first, then without regard to case).
    // EArgumentoInvalido, listing the Estaciones, when there is none.
    static ConfigEstaciones::Estacion BuscaEstacion(NvkConnection &Config, const QString &Nombre);

    // The settings of the Estación called Nombre (exactly, or else without regard to case) in the Config.db of
    // the configuration folder. EArgumentoInvalido for an unreadable Config.db or an unknown Estación.
    static ConfigEstaciones::AjustesEstacion LeeEstacion(const QString &Nombre);

    // Reads the options and the settings of the Estación named Estacion (by default, the one of
    // --estacion) from the Config.db of the configuration folder. EArgumentoInvalido for a missing or
    // malformed option, an unreadable Config.db or an unknown Estación.
    ReporteCli(const QCommandLineParser &Parser, const QString &TiposPorOmision, const QString &Estacion);
    ReporteCli(const QCommandLineParser &Parser, const QString &TiposPorOmision);

    // The Estaciones named, in that order and each as Config.db spells it, or every Estación of Config.db
    // (ordered by name) when Nombres is empty. EArgumentoInvalido for an unknown name or an unreadable
    // Config.db.
    static QList<ConfigEstaciones::Estacion> Estaciones(const QStringList &Nombres);

    // Connects to the Estación's log server and loads the rows. EArgumentoInvalido when the server cannot
    // be reached or has no log of a month of the range; an error of the report statement reaches the
    // caller; a failure of the gap search is written on stderr and remembered (FallaLocuciones()). The
    // connection stays open for Conexion().
    void Carga();

    // The log server's connection, once Carga() made it.
    NvkConnection &Conexion() const { return *conexion_; }

    // The loaded report (its rows once Carga() ran).
    ReporteCargado &Reporte() { return reporte_; }
    const ReporteCargado &Reporte() const { return reporte_; }
    const MemTable &Filas() const { return reporte_.Filas(); }
    const ConsultaReporte::Origen &Origen() const { return origen_; }
    const ConfigEstaciones::AjustesEstacion &Estacion() const { return ajustes_; }
    bool FallaLocuciones() const { return fallaLocuciones_; }

private:
    ConsultaReporte::Origen origen_;
    ConfigEstaciones::AjustesEstacion ajustes_;
    std::unique_ptr<NvkConnection> conexion_;
    ReporteCargado reporte_;
    bool fallaLocuciones_ = false;
};

#pragma once
// The report a command works on: the options that choose it (--estacion, --desde, --hasta, --clave,
// --tipos), the Estación's settings read from Config.db, and its rows loaded exactly as the report window
// loads them.

#include "db/MemTable.h"
#include "db/NvkConnection.h"
#include "reports/ConsultaReporte.h"

#include <QCommandLineOption>
#include <QList>
#include <memory>

class QCommandLineParser;

class ReporteCli {
public:
    // The options that choose a report; TiposPorOmision is the --tipos used when the option is absent.
    static QList<QCommandLineOption> Opciones(const QString &TiposPorOmision);

    // Reads the options and the Estación's settings from the Config.db of the configuration folder.
    // EArgumentoInvalido for a missing or malformed option, an unreadable Config.db or an unknown Estación.
    ReporteCli(const QCommandLineParser &Parser, const QString &TiposPorOmision);

    // Connects to the Estación's log server and loads the rows. EArgumentoInvalido when the server cannot
    // be reached or has no log of a month of the range; an error of the report statement reaches the
    // caller; a failure of the gap search is written on stderr and remembered (FallaLocuciones()). The
    // connection stays open for Conexion().
    void Carga();

    // The log server's connection, once Carga() made it.
    NvkConnection &Conexion() const { return *conexion_; }

    const MemTable &Filas() const { return filas_; }
    const ConsultaReporte::Opciones &Consulta() const { return consulta_; }
    const QString &NombreEstacion() const { return nombreEstacion_; }
    const QString &RutaGrabex() const { return rutaGrabex_; }
    const QString &RutaAudios() const { return rutaAudios_; }  // the spot folder; empty when not set
    bool FallaLocuciones() const { return fallaLocuciones_; }

private:
    ConsultaReporte::Opciones consulta_;
    QString nombreEstacion_;
    QString cabinaIP_;
    QString rutaGrabex_;
    QString rutaAudios_;
    std::unique_ptr<NvkConnection> conexion_;
    MemTable filas_;
    bool fallaLocuciones_ = false;
};

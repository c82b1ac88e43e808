#pragma once
// One command of fidelos-cli: its name, its line in the general help, its options and what it does.
// Commands live one per file in this folder and are listed in Comandos.cpp.

#include "platform/Errors.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Exit status of fidelos-cli.
enum EstadoSalida : int {
    SalidaExito = 0,           // every item done
    SalidaConFallas = 1,       // done, some items failed (each listed on stderr)
    SalidaErrorDeUso = 2,      // bad arguments or configuration: nothing was done
    SalidaInterrumpida = 130,  // stopped by Ctrl+C (or SIGTERM), as shells report a SIGINT
};

// Bad arguments or configuration: the command stops with the message and ErrorDeUso.
FIDELOS_ERROR_CLASS(EArgumentoInvalido, Exception)

class QCommandLineParser;

struct ComandoCli {
    QString nombre;       // as typed: "report"
    QString uso;          // the arguments after the name, for "Uso:": "--estacion NOMBRE ..."
    QString descripcion;  // what it does, one or more sentences in Spanish
    QList<QCommandLineOption> opciones;
    // It paints (a PDF, with fonts): it runs under an application with a graphics platform, the offscreen
    // one. Every other command runs on a core application, without one.
    bool pinta = false;
    // How many arguments it takes after its name (a folder, ...); the dispatcher refuses any more.
    int argumentos = 0;
    // Runs the command on the parsed arguments; the configuration folder is already in place. Returns
    // the exit status; EArgumentoInvalido and other errors are reported by the dispatcher.
    std::function<int(const QCommandLineParser &)> ejecuta;

    // A command that works on one Estación's report, registered to run over several Estaciones too: with
    // --todas or several --estacion it runs PorEstacion::ejecuta for each one in turn, each result apart
    // in the folder of --salida (CorridaEstaciones), and "fidelos-cli plan" can split its month into
    // units for a batch scheduler (PlanMensual).
    struct PorEstacion {
        // Runs the command for the Estación named Estacion with the other options of the parser. Destino
        // is where its result goes: empty for the command's own single-Estación output (stdout, or
        // --destino), otherwise the file to write (ExtensionDe not empty) or the folder to fill.
        // Returns the exit status; EArgumentoInvalido and other errors stop this Estación only.
        std::function<int(const QCommandLineParser &, const QString &Estacion, const QString &Destino)> ejecuta;
        // The ending of the result file (".jsonl") for the parsed options; empty when the result is a folder.
        std::function<QString(const QCommandLineParser &)> extensionDe;
        // Options every unit of a plan adds, so that its result is the one merged ("--json").
        QStringList opcionesDelPlan;
        // Options of the command that a plan may carry to its units ("clave", "tipos").
        QStringList opcionesPermitidas;
        // A plan splits the month into one unit per Estación and day; otherwise one unit per Estación.
        bool porDia = false;
        // The command takes its month as --mes AAAA-MM rather than --desde and --hasta.
        bool porMes = false;
        // For a split by day: the option that leaves out the rows logged at the midnight closing the range.
        // A report's range takes in that midnight, so each day but the month's last runs with it: those
        // rows belong to the next day's unit, and the merged month has each row once.
        QString opcionSinCierre;
    };
    std::optional<PorEstacion> porEstacion;
};

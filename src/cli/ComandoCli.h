#pragma once
// One command of fidelos-cli: its name, its line in the general help, its options and what it does.
// Commands live one per file in this folder and are listed in Comandos.cpp.

#include "platform/Errors.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <functional>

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
};

#pragma once
// A command run over several Estaciones (--todas, or --estacion given more than once): each Estación in
// turn, each result apart in the folder of --salida (ResultadoDe), and a summary on stderr with the reason
// of every Estación that failed. An Estación that fails (its server unreachable, its recordings missing,
// ...) does not stop the others; the exit status is then 1.

#include "cli/ComandoCli.h"

#include <QCommandLineOption>
#include <QList>
#include <QStringList>

class QCommandLineParser;

namespace CorridaEstaciones {

// --todas and --salida, which every command registered to run over several Estaciones takes.
QList<QCommandLineOption> Opciones();

// Whether the parsed options ask for the run over Estaciones: more than one Estación, or --salida.
bool Varias(const QCommandLineParser &Parser);

// The Estaciones chosen by --todas (every Estación of Config.db, by name) or by each --estacion (in the
// order given), each as Config.db spells it. EArgumentoInvalido for none chosen, both forms at once, a
// name given twice or unknown.
QStringList Elegidas(const QCommandLineParser &Parser);

// The name of the Estación's result inside a results folder: its name with every character that cannot
// stand in a file name ("/", "\", control characters, a leading ".") replaced by "_", then Extension.
QString ResultadoDe(const QString &Estacion, const QString &Extension);

// Runs Comando for every chosen Estación into the folder of --salida (made when missing) and returns the
// exit status: 0 when all succeeded, 1 when any failed, 130 when Ctrl+C stopped the run (the Estaciones not
// reached are named).
int Ejecuta(const QCommandLineParser &Parser, const ComandoCli::PorEstacion &Comando);

}  // namespace CorridaEstaciones

#pragma once
// fidelos-cli's dispatcher: picks the command, parses its options, shows the help in Spanish, puts the
// configuration folder in place and turns errors into the exit status.

#include <QStringList>
#include <optional>

class QCommandLineParser;
struct ComandoCli;

// Runs the command line Argumentos (the program's name first) and returns the exit status.
int EjecutaCli(const QStringList &Argumentos);

// Whether the command of the command line Argumentos paints (ComandoCli::pinta), so that it needs an
// application with a graphics platform; false for an unknown or missing command. Asked before the
// application exists.
bool ComandoPinta(const QStringList &Argumentos);

// The command named Nombre ("verify"); none for an unknown name.
std::optional<ComandoCli> BuscaComando(const QString &Nombre);

// Parses Argumentos (the program's name, the command's name, its options) into Parser with every option
// the dispatcher gives Comando. The reason in Spanish when an option is unknown or lacks its value,
// otherwise empty.
QString AnalizaOpciones(QCommandLineParser &Parser, const ComandoCli &Comando, const QStringList &Argumentos);

#pragma once
// What fidelos-cli writes (results on stdout, messages on stderr, both UTF-8) and its reaction to Ctrl+C:
// the first SIGINT or SIGTERM only raises a flag that long work reads between items, so the running item
// ends and nothing is left half written under a final name; a second one ends the process at once.

#include <QString>

namespace SalidaCli {

void Resultado(const QString &Texto);  // stdout, as is
void Error(const QString &Texto);      // stderr, one line with the program's name
void Linea(const QString &Texto);      // stderr, one line as is

// A command's result: on stdout when Archivo is empty, otherwise into that file, which appears whole or
// not at all. EInOutError when it cannot be written.
void GuardaResultado(const QString &Archivo, const QString &Texto);
void GuardaBytes(const QString &Archivo, const QByteArray &Bytes);  // never on stdout

void InstalaInterrupcion();
bool Interrumpido();

}  // namespace SalidaCli

#pragma once
// A configuration folder for fidelos-cli (a copy of the delivered Config.db with one Estación whose log
// server is the private MariaDB server, and fidelos.ini with its account), and runs of the real
// fidelos-cli executable on it.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace CliFixture {

struct Salida {
    int codigo = -1;
    QByteArray stdoutBytes;
    QString stdoutText;
    QString stderrText;
};

// Makes Carpeta a configuration folder: Config.db copied from beside the tests, with the Estación Nombre
// at CabinaIP with RutaGrabex, and the INI file the program reads (fidelos.ini) with the server's account.
// The INI names no cutting tool: fidelos-cli uses the one beside itself. The application folder of the test
// process points there too.
void PreparaCarpeta(const QString &Carpeta, const QString &Nombre, const QString &CabinaIP,
                    const QString &RutaGrabex = QString());

// The path of the fidelos-cli executable beside the tests.
QString Programa();

// Runs fidelos-cli (Ejecutable, by default the one beside the tests) with Argumentos (without the
// program's name) in Entorno, by default this process's, and waits for it. It runs as from cron or over
// SSH: without a display and without a graphics platform chosen (DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM are taken out of Entorno).
Salida Ejecuta(const QStringList &Argumentos, const QString &CarpetaDeTrabajo = QString(),
               const QString &Ejecutable = Programa(),
               const QProcessEnvironment &Entorno = QProcessEnvironment::systemEnvironment());

}  // namespace CliFixture

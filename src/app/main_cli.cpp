// Start of fidelos-cli: the commands of the program for unattended work, without windows and without a
// display. The process-wide formats are those of the program.

#include "cli/Comandos.h"
#include "core/FormatSettings.h"
#include "core/MemoryPolicy.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace {

// Qt's own notes (a missing runtime folder of the offscreen platform, ...) would fill the mail of every
// scheduled run; only its errors are shown.
void MensajesDeQt(QtMsgType tipo, const QMessageLogContext &, const QString &mensaje)
{
    if (tipo == QtCriticalMsg || tipo == QtFatalMsg)
        std::fprintf(stderr, "%s\n", mensaje.toLocal8Bit().constData());
}

// The command line as the application will give it, read before the application exists.
QStringList Argumentos(int argc, char **argv)
{
    QStringList argumentos;
    for (int i = 0; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    return argumentos;
}

// A core application, or for a command that paints (the Constancia's PDF) one with the offscreen platform,
// which paints with fonts without any display: the commands run from cron or over SSH alike.
std::unique_ptr<QCoreApplication> Aplicacion(int &argc, char **argv)
{
    if (!ComandoPinta(Argumentos(argc, argv)))
        return std::make_unique<QCoreApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(MensajesDeQt);
    MemoryPolicy::Install();
    FormatSettings::Install();
    const std::unique_ptr<QCoreApplication> aplicacion = Aplicacion(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Reportes Ondara"));
    return EjecutaCli(QCoreApplication::arguments());
}

// Start of fidelos-cli: the commands of the program for unattended work, without windows and without a
// display. The process-wide formats are those of the program.

#include "cli/Comandos.h"
#include "core/FormatSettings.h"
#include "core/MemoryPolicy.h"

#include <QApplication>
#include <cstdio>

namespace {

// Qt's own notes (a missing runtime folder of the offscreen platform, ...) would fill the mail of every
// scheduled run; only its errors are shown.
void MensajesDeQt(QtMsgType tipo, const QMessageLogContext &, const QString &mensaje)
{
    if (tipo == QtCriticalMsg || tipo == QtFatalMsg)
        std::fprintf(stderr, "%s\n", mensaje.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char **argv)
{
    qInstallMessageHandler(MensajesDeQt);
    // Some services measure audio through an object that needs an application with a platform; the
    // offscreen platform gives one without any display, so the commands run from cron or over SSH.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    MemoryPolicy::Install();
    FormatSettings::Install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reportes Ondara"));
    return EjecutaCli(QApplication::arguments());
}

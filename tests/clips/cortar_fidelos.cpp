// A second program for the tests of concurrent cuts: cuts COUNT clips of the same spot, one after the
// other, through CutClip with one index of the archive, one reading of the settings and one tool, as a batch does,
// into FOLDER/0.m4a, FOLDER/1.m4a, ... Its own application folder (INI, logs) is a fresh temporary one,
// whose INI names TOOL. No widget is needed to cut: it runs on a core application.
// Usage: cortar_fidelos TOOL ROOT FOLDER START(ISO) DURATION_MS MARGIN COUNT. Exit 0 when every cut succeeded.

#include "clips/OndaraUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 8) {
        std::fprintf(stderr, "usage: cortar_fidelos TOOL ROOT FOLDER START DURATION_MS MARGIN COUNT\n");
        return 2;
    }
    QTemporaryDir appDir;
    AppContext::setAppDir(appDir.path());
    IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), arguments[1]);
    const QDateTime start = QDateTime::fromString(arguments[4], Qt::ISODate);
    const QDateTime spot = AppContext::wallClock(start.date(), start.time());
    IndiceGrabaciones archive(arguments[2]);
    HerramientaDeCorte tool(LeeConfiguracionMP4Box());
    QStringList errors;
    for (int i = 0; i < arguments[7].toInt(); ++i) {
        QString destination = arguments[3] + QStringLiteral("/%1.m4a").arg(i);
        CutClip(archive, tool, destination, arguments[6].toInt(), spot, arguments[5].toLongLong(), errors);
    }
    for (const QString &error : errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return errors.isEmpty() ? 0 : 1;
}

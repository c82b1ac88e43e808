// A second program for the tests of concurrent cuts: cuts COUNT clips of the same spot, one after the
// other, through CutClip, into FOLDER/0.m4a, FOLDER/1.m4a, ... Its own application folder (INI, logs) is
// a fresh temporary one, whose INI names TOOL.
// Usage: cortar_fidelos TOOL ROOT FOLDER START(ISO) DURATION_MS MARGIN COUNT. Exit 0 when every cut succeeded.

#include "clips/OndaraUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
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
    QStringList errors;
    for (int i = 0; i < arguments[7].toInt(); ++i) {
        QString destination = arguments[3] + QStringLiteral("/%1.m4a").arg(i);
        CutClip(arguments[2], destination, arguments[6].toInt(), spot, arguments[5].toLongLong(), errors);
    }
    for (const QString &error : errors)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return errors.isEmpty() ? 0 : 1;
}

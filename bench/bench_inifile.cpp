// Settings in a 50 MB INI file (2 MB in a quick run): the reads the program does at start and the store of
// the margin when it closes, against one plain read and one plain write of the same file. The figure is the
// ratio of the two times; the program reads the file once and writes it once, so it stays near 1.

#include "QuickBench.h"

#include "core/Settings.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr double kLimit = 3.0;

QByteArray bigIni()
{
    QByteArray bytes = "[CONFIG]\r\nSegundos=40\r\nFooterText=Pie de p\xe1gina\r\n[MYSQL]\r\nUsuario=norvik\r\n";
    const QByteArray filler = "Clave=un valor de relleno para hacer crecer el archivo de configuracion\r\n";
    for (int section = 0; bytes.size() < QuickBench::pick(50, 2) * 1024 * 1024; ++section) {
        bytes += "[RELLENO" + QByteArray::number(section) + "]\r\n";
        for (int i = 0; i < 100; ++i)
            bytes += filler;
    }
    return bytes + "[MP4BOX]\r\nEXEPATH=/opt/M\xfasica\r\n";
}

// What the program reads while it starts and works, then the margin stored when it closes.
void programRun()
{
    Settings::marginSeconds();
    Settings::mysqlUser();
    Settings::mysqlPassword();
    Settings::mysqlPort();
    Settings::footerText();
    Settings::developerAccessCode();
    const IniFile ini(AppContext::iniPath());
    for (const char *key : {"CATPARAMS", "SPLITPARAMS", "EXEPATH"}) {
        ini.readString(QStringLiteral("MP4BOX"), QString::fromLatin1(key));
        ini.valueExists(QStringLiteral("MP4BOX"), QString::fromLatin1(key));
    }
    Settings::setMarginSeconds(35);
    Settings::updateServiceUrl();
}

bool plainReadAndWrite(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    AppContext::setAppDir(folder.path() + QLatin1Char('/'));
    const QByteArray bytes = bigIni();
    QFile file(AppContext::iniPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 1;
    file.close();

    QElapsedTimer clock;
    clock.start();
    if (!plainReadAndWrite(AppContext::iniPath()))
        return 1;
    const qint64 reference = clock.nsecsElapsed();
    clock.restart();
    programRun();
    const qint64 program = clock.nsecsElapsed();

    const double ratio = double(program) / double(reference);
    std::printf("INI of %lld MB: program %.3f s, plain read and write %.3f s, ratio %.2f (limit %.1f)\n",
                static_cast<long long>(bytes.size() / (1024 * 1024)), program / 1e9, reference / 1e9, ratio, kLimit);
    return QuickBench::exitStatus(ratio <= kLimit);
}

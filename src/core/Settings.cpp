/*
 * Reads and writes the program's settings as keys of the INI file that AppContext names. Every
 * function goes through ini(), so no value is held here between calls and callers ask again when
 * they need the current one. The getters supply the default for a missing key, and those whose
 * value must stay in a range force it there, so a hand-edited file cannot pass an out-of-range
 * number on.
 */
#include "core/Settings.h"

#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <algorithm>

namespace {
IniFile ini() { return IniFile(AppContext::iniPath()); }
const QString kConfig = QStringLiteral("CONFIG");
const QString kMySql = QStringLiteral("MYSQL");
const QString kActualizaciones = QStringLiteral("ACTUALIZACIONES");
const QString kGrabaciones = QStringLiteral("GRABACIONES");
}  // namespace

namespace Settings {

int marginSeconds() { return ini().readInteger(kConfig, QStringLiteral("Segundos"), 40); }

void setMarginSeconds(int seconds) { ini().writeInteger(kConfig, QStringLiteral("Segundos"), seconds); }

QString developerAccessCode() { return ini().readString(kConfig, QStringLiteral("DeveloperAccessCode")); }

QString footerText() { return ini().readString(kConfig, QStringLiteral("FooterText")); }

QString mysqlUser() { return ini().readString(kMySql, QStringLiteral("Usuario"), QStringLiteral("norvik")); }

QString mysqlPassword() { return ini().readString(kMySql, QStringLiteral("Password")); }

int mysqlPort() { return ini().readInteger(kMySql, QStringLiteral("Puerto"), 3306); }

// A zero or negative value in the file becomes 1, so the timeout handed on is at least one second;
// the two getters below do the same.
int mysqlConnectTimeout() { return std::max(1, ini().readInteger(kMySql, QStringLiteral("TiempoConexion"), 10)); }

int mysqlReadTimeout() { return std::max(1, ini().readInteger(kMySql, QStringLiteral("TiempoLectura"), 120)); }

int mysqlWriteTimeout() { return std::max(1, ini().readInteger(kMySql, QStringLiteral("TiempoEscritura"), 60)); }

void setMySqlAccount(const QString &user, const QString &password, int port)
{
    IniFile file = ini();
    file.writeString(kMySql, QStringLiteral("Usuario"), user);
    file.writeString(kMySql, QStringLiteral("Password"), password);
    file.writeInteger(kMySql, QStringLiteral("Puerto"), port);
}

int silenceThresholdDb()
{
    // Out-of-range values move to the nearest limit: -200 gives -120 and 5 gives 0.
    return std::clamp(ini().readInteger(kGrabaciones, QStringLiteral("UmbralSilencio"), -50), -120, 0);
}

int silenceMinimumSeconds()
{
    return std::clamp(ini().readInteger(kGrabaciones, QStringLiteral("SilencioMinimo"), 10), 1, 3600);
}

QString updateServiceUrl() { return ini().readString(kActualizaciones, QStringLiteral("URL")); }

qint64 updateMaxMegabytes()
{
    return std::max(1, ini().readInteger(kActualizaciones, QStringLiteral("TamanoMaximoMB"), 256));
}

qint64 updateMaxExpansionMegabytes()
{
    // The 64-bit result matters to ExtraeArchivo7z, which multiplies it into bytes: 4096 MB is
    // 4294967296 bytes, more than a 32-bit int holds.
    return std::max(1, ini().readInteger(kActualizaciones, QStringLiteral("ExpansionMaximaMB"), 1024));
}

qint64 updateMaxRatio()
{
    return std::max(1, ini().readInteger(kActualizaciones, QStringLiteral("ProporcionMaxima"), 200));
}

int updateMaxSeconds()
{
    return std::max(1, ini().readInteger(kActualizaciones, QStringLiteral("TiempoMaximo"), 1800));
}

QStringList updateAllowedFolders()
{
    QStringList folders;
    for (const QString &folder :
         ini().readString(kActualizaciones, QStringLiteral("CarpetasPermitidas")).split(QLatin1Char(';'))) {
        // Blank items are dropped, so "/a; ;/b;" gives "/a" and "/b", and an empty value gives an
        // empty list.
        if (!folder.trimmed().isEmpty())
            folders << folder.trimmed();
    }
    return folders;
}

}  // namespace Settings

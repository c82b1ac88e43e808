#include "core/Settings.h"

#include "platform/AppContext.h"
#include "platform/IniFile.h"

namespace {
IniFile ini() { return IniFile(AppContext::iniPath()); }
const QString kConfig = QStringLiteral("CONFIG");
const QString kMySql = QStringLiteral("MYSQL");
}  // namespace

namespace Settings {

int marginSeconds() { return ini().readInteger(kConfig, QStringLiteral("Segundos"), 40); }

void setMarginSeconds(int seconds) { ini().writeInteger(kConfig, QStringLiteral("Segundos"), seconds); }

QString developerAccessCode() { return ini().readString(kConfig, QStringLiteral("DeveloperAccessCode")); }

QString footerText() { return ini().readString(kConfig, QStringLiteral("FooterText")); }

QString mysqlUser() { return ini().readString(kMySql, QStringLiteral("Usuario"), QStringLiteral("norvik")); }

QString mysqlPassword() { return ini().readString(kMySql, QStringLiteral("Password")); }

int mysqlPort() { return ini().readInteger(kMySql, QStringLiteral("Puerto"), 3306); }

void setMySqlAccount(const QString &user, const QString &password, int port)
{
    IniFile file = ini();
    file.writeString(kMySql, QStringLiteral("Usuario"), user);
    file.writeString(kMySql, QStringLiteral("Password"), password);
    file.writeInteger(kMySql, QStringLiteral("Puerto"), port);
}

QString updateServiceUrl() { return ini().readString(QStringLiteral("ACTUALIZACIONES"), QStringLiteral("URL")); }

}  // namespace Settings

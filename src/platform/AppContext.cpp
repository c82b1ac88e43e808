/*
 * Works out the program's folders, its INI path and the current time from Qt, the install layout
 * and the overrides below. Nothing derived is cached: setting the application folder or the base
 * name changes the later answers of the functions built on them. The overrides have no lock, so
 * set them before other threads read them.
 */
#include "platform/AppContext.h"

#include "platform/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
// A static inside a function is built at its first use, so an override can be set even while
// globals elsewhere are being initialised.
QString &appDirOverride()
{
    static QString value;
    return value;
}
QString &exeNameOverride()
{
    static QString value;
    return value;
}
QString &configDirOverride()
{
    static QString value;
    return value;
}
std::function<QDateTime()> &nowOverride()
{
    static std::function<QDateTime()> value;
    return value;
}

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
}  // namespace

namespace AppContext {

QString appDir()
{
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    return withTrailingSlash(QCoreApplication::applicationDirPath());
}

void setAppDir(const QString &folder)
{
    // cleanPath drops a trailing slash and withTrailingSlash puts one back, so callers can append
    // a file name directly.
    appDirOverride() = folder.isEmpty() ? QString() : withTrailingSlash(QDir::cleanPath(folder));
}

QString exeBaseName()
{
    if (!exeNameOverride().isEmpty())
        return exeNameOverride();
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void setExeBaseName(const QString &name) { exeNameOverride() = name; }

QString exePath() { return appDir() + exeBaseName(); }

bool isInstalled() { return InstallLayout::isInstalled(appDir()); }

QString toolDir() { return isInstalled() ? InstallLayout::toolFolder(appDir()) : appDir(); }

QString deliveredDir() { return isInstalled() ? InstallLayout::deliveredFolder(appDir()) : appDir(); }

QString configDir()
{
    if (!configDirOverride().isEmpty())
        return configDirOverride();
    return isInstalled() ? InstallLayout::userConfigFolder() : appDir();
}

void setConfigDir(const QString &folder)
{
    configDirOverride() = folder.isEmpty() ? QString() : withTrailingSlash(QDir::cleanPath(folder));
}

bool usesUserConfigDir() { return configDirOverride().isEmpty() && isInstalled(); }

// When installed, a folder given to setConfigDir does not move the records.
QString recordsDir() { return isInstalled() ? InstallLayout::userStateFolder() : configDir(); }

QString iniPath() { return configDir() + exeBaseName() + QStringLiteral(".ini"); }

QDateTime now()
{
    // The provider's value is returned unchanged, so it has to be a zone-free moment already, as
    // wallClock builds it.
    if (nowOverride())
        return nowOverride()();
    const QDateTime local = QDateTime::currentDateTime();
    return wallClock(local.date(), local.time());
}

void setNowProvider(std::function<QDateTime()> provider) { nowOverride() = std::move(provider); }

QDateTime wallClock(const QDate &date, const QTime &time) { return QDateTime(date, time, Qt::UTC); }

}  // namespace AppContext

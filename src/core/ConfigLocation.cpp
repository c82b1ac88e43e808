#include "core/ConfigLocation.h"

#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kConfigDb = QStringLiteral("Config.db");

// Copies source to target all at once, readable and writable by its owner only: an interrupted first start
// leaves no half-written Config.db.
void copyWhole(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer la base de datos de configuración entregada con el "
                                         "programa %1: %2")
                              .arg(source, in.errorString()));
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || out.write(in.readAll()) != in.size() || !out.commit())
        throw EInOutError(
            QStringLiteral("No se pudo crear la base de datos de configuración %1: %2").arg(target, out.errorString()));
}

}  // namespace

namespace ConfigLocation {

QString configDbPath() { return AppContext::configDir() + kConfigDb; }

QString preparedConfigDbPath()
{
    const QString path = configDbPath();
    if (!AppContext::usesUserConfigDir() || QFileInfo::exists(path))
        return path;
    // The INI file beside it may hold the MySQL password: the folder is the user's alone.
    const QString folder = QDir::cleanPath(AppContext::configDir());
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QFileInfo(folder).isDir() && !(QDir().mkpath(QFileInfo(folder).path()) && QDir().mkdir(folder, ownerOnly)))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta de configuración %1").arg(folder));
    copyWhole(AppContext::deliveredDir() + kConfigDb, path);
    return path;
}

}  // namespace ConfigLocation

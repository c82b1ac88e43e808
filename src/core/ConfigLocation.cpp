#include "core/ConfigLocation.h"

#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kConfigDb = QStringLiteral("Config.db");

// Copies Origen to Destino all at once: an interrupted first start leaves no half-written Config.db.
void CopiaCompleta(const QString &Origen, const QString &Destino)
{
    QFile origen(Origen);
    if (!origen.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer la base de datos de configuración entregada con el "
                                         "programa %1: %2")
                              .arg(Origen, origen.errorString()));
    QSaveFile destino(Destino);
    if (!destino.open(QIODevice::WriteOnly) || !destino.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || destino.write(origen.readAll()) != origen.size() || !destino.commit())
        throw EInOutError(QStringLiteral("No se pudo crear la base de datos de configuración %1: %2")
                              .arg(Destino, destino.errorString()));
}

}  // namespace

namespace ConfigLocation {

QString configDbPath() { return AppContext::configDir() + kConfigDb; }

QString preparedConfigDbPath()
{
    const QString ruta = configDbPath();
    if (!AppContext::usesUserConfigDir() || QFileInfo::exists(ruta))
        return ruta;
    // The INI file beside it may hold the MySQL password: the folder is the user's alone.
    const QString carpeta = QDir::cleanPath(AppContext::configDir());
    const auto privada = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    if (!QFileInfo(carpeta).isDir() && !(QDir().mkpath(QFileInfo(carpeta).path()) && QDir().mkdir(carpeta, privada)))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta de configuración %1").arg(carpeta));
    CopiaCompleta(AppContext::deliveredDir() + kConfigDb, ruta);
    return ruta;
}

}  // namespace ConfigLocation

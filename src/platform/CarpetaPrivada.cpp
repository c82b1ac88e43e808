#include "platform/CarpetaPrivada.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

[[noreturn]] void Rechaza(const QString &carpeta, const QString &motivo)
{
    throw EInOutError(QStringLiteral("La carpeta temporal \"%1\" no es privada: %2").arg(carpeta, motivo));
}

}  // namespace

void AseguraCarpetaPrivada(const QString &Carpeta)
{
    const QString limpia = QDir::cleanPath(Carpeta);
    const QString padre = QDir::cleanPath(limpia + QStringLiteral("/.."));
    if (!QDir().mkpath(padre))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta \"%1\"").arg(padre));
    const QByteArray ruta = QFile::encodeName(limpia);
    if (::mkdir(ruta.constData(), 0700) != 0 && errno != EEXIST)
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta \"%1\": %2")
                              .arg(limpia, QString::fromLocal8Bit(std::strerror(errno))));
    // lstat: a link planted in the folder's place is seen as a link, never followed.
    struct stat datos {};
    if (::lstat(ruta.constData(), &datos) != 0)
        Rechaza(limpia, QString::fromLocal8Bit(std::strerror(errno)));
    if (S_ISLNK(datos.st_mode))
        Rechaza(limpia, QStringLiteral("es un enlace simbólico"));
    if (!S_ISDIR(datos.st_mode))
        Rechaza(limpia, QStringLiteral("no es una carpeta"));
    if (datos.st_uid != ::geteuid())
        Rechaza(limpia, QStringLiteral("pertenece a otro usuario"));
    if (datos.st_mode & (S_IWGRP | S_IWOTH))
        Rechaza(limpia, QStringLiteral("otros usuarios pueden escribir en ella"));
}

CarpetaPrivada::CarpetaPrivada(const QString &Base, const QString &Prefijo)
    : carpeta_(QDir::cleanPath(Base) + QLatin1Char('/') + Prefijo + QStringLiteral("XXXXXX"))
{
    if (!carpeta_.isValid())
        throw EInOutError(
            QStringLiteral("No se pudo crear una carpeta temporal en \"%1\": %2").arg(Base, carpeta_.errorString()));
}

QString CarpetaPrivada::Ruta() const { return carpeta_.path() + QLatin1Char('/'); }

/*
 * The constructor either leaves a usable folder or throws.
 */
#include "platform/CarpetaPrivada.h"

#include "platform/Errors.h"

#include <QDir>

// cleanPath drops a trailing slash, so Base "/tmp/" and Prefijo "ab" give the template
// "/tmp/abXXXXXX".
CarpetaPrivada::CarpetaPrivada(const QString &Base, const QString &Prefijo)
    : carpeta_(QDir::cleanPath(Base) + QLatin1Char('/') + Prefijo + QStringLiteral("XXXXXX"))
{
    if (!carpeta_.isValid())
        throw EInOutError(
            QStringLiteral("No se pudo crear una carpeta temporal en \"%1\": %2").arg(Base, carpeta_.errorString()));
}

QString CarpetaPrivada::Ruta() const { return carpeta_.path() + QLatin1Char('/'); }

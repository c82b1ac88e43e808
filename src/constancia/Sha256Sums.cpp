#include "constancia/Sha256Sums.h"

#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QFile>

namespace Sha256Sums {

QString DeArchivo(const QString &Ruta)
{
    QFile archivo(Ruta);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!archivo.open(QIODevice::ReadOnly) || !hash.addData(&archivo))
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Ruta, archivo.errorString()));
    return QString::fromLatin1(hash.result().toHex());
}

QString Linea(const QString &Hash, const QString &Nombre)
{
    if (!Nombre.contains(QLatin1Char('\\')) && !Nombre.contains(QLatin1Char('\n'))
        && !Nombre.contains(QLatin1Char('\r')))
        return Hash + QStringLiteral("  ") + Nombre + QLatin1Char('\n');
    QString escapado = Nombre;
    escapado.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    return QLatin1Char('\\') + Hash + QStringLiteral("  ") + escapado + QLatin1Char('\n');
}

}  // namespace Sha256Sums

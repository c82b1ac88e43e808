#include "clips/DestinoFidelos.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Clave(const QString &Nombre) { return QFileInfo(Nombre).fileName().toLower(); }

}  // namespace

DestinoFidelos::DestinoFidelos(const QString &Carpeta, ReglaExistentes Regla) : regla_(Regla)
{
    const QStringList archivos = QDir(Carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &archivo : archivos)
        enCarpeta_.insert(archivo.toLower());
}

bool DestinoFidelos::Existe(const QString &Nombre) const { return enCarpeta_.contains(Clave(Nombre)); }

bool DestinoFidelos::Tomado(const QString &Nombre) const
{
    // A file that appeared after the folder was listed counts as well.
    return asignados_.contains(Clave(Nombre)) || Existe(Nombre) || QFileInfo::exists(Nombre);
}

QString DestinoFidelos::Numerado(const QString &Nombre, int Numero)
{
    const QFileInfo info(Nombre);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(" (%1).").arg(Numero) + info.suffix());
}

QString DestinoFidelos::Asigna(const QString &Nombre)
{
    QString destino = Nombre;
    // What this batch wrote is never replaced; a file that was there only with the user's word.
    if (asignados_.contains(Clave(Nombre)) || (Tomado(Nombre) && regla_ == ReglaExistentes::Numerar)) {
        int numero = 2;
        while (Tomado(Numerado(Nombre, numero)))
            ++numero;
        destino = Numerado(Nombre, numero);
    } else if (Tomado(Nombre) && regla_ == ReglaExistentes::Omitir) {
        return QString();
    }
    asignados_.insert(Clave(destino));
    return destino;
}

/*
 * Chooses the file each clip of a batch is written to. The constructor takes a snapshot of the
 * folder, and each call of Asigna adds to the names already given out, so the answers depend on
 * the order of the calls. A clip first gets its own name within the batch, and only then is the
 * rule for existing files applied to it.
 */
#include "clips/DestinoFidelos.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The folder is dropped from the key, so names are compared as if they were all in the one
// destination folder.
QString Clave(const QString &Nombre) { return QFileInfo(Nombre).fileName().toLower(); }

}  // namespace

DestinoFidelos::DestinoFidelos(const QString &Carpeta, ReglaExistentes Regla) : regla_(Regla)
{
    const QStringList archivos = QDir(Carpeta).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &archivo : archivos)
        enCarpeta_.insert(archivo.toLower());
}

bool DestinoFidelos::Existe(const QString &Nombre) const { return enCarpeta_.contains(Clave(Nombre)); }

bool DestinoFidelos::EnCarpeta(const QString &Nombre) const
{
    // A file that appeared after the folder was listed counts as well.
    return Existe(Nombre) || QFileInfo::exists(Nombre);
}

bool DestinoFidelos::Tomado(const QString &Nombre) const
{
    return asignados_.contains(Clave(Nombre)) || EnCarpeta(Nombre);
}

QString DestinoFidelos::Numerado(const QString &Nombre, int Numero)
{
    // Only the last extension is split off: "a.b.m4a" with 2 gives "a.b (2).m4a".
    const QFileInfo info(Nombre);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(" (%1).").arg(Numero) + info.suffix());
}

QString DestinoFidelos::PrimeroLibre(const QString &Nombre, const QSet<QString> &Usados)
{
    QString libre = Nombre;
    for (int numero = 2; Usados.contains(Clave(libre)); ++numero)
        libre = Numerado(Nombre, numero);
    return libre;
}

QStringList DestinoFidelos::NombresPropios(const QStringList &Nombres)
{
    QSet<QString> usados;
    QStringList propios;
    for (const QString &nombre : Nombres) {
        propios << PrimeroLibre(nombre, usados);
        usados.insert(Clave(propios.constLast()));
    }
    return propios;
}

DestinoFidelos::Asignacion DestinoFidelos::Asigna(const QString &Nombre)
{
    const QString propio = PrimeroLibre(Nombre, asignados_);
    // The own name stays reserved even if the clip ends up elsewhere, so the next spot with the
    // same Nombre starts from "(2)".
    asignados_.insert(Clave(propio));
    // A file that was there is replaced or skipped only by the user's word; what this batch wrote never.
    if (!EnCarpeta(propio) || regla_ == ReglaExistentes::Reemplazar)
        return {propio};
    if (regla_ == ReglaExistentes::Omitir)
        return {propio, true};
    // Numbering starts again from Nombre, not from propio, which avoids names such as "x (2)
    // (2).m4a".
    int numero = 2;
    while (Tomado(Numerado(Nombre, numero)))
        ++numero;
    const QString numerado = Numerado(Nombre, numero);
    asignados_.insert(Clave(numerado));
    return {numerado};
}

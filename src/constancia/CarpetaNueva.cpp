/*
 * Builds a folder under a hidden temporary name and renames it into place once complete. Escribe
 * and Copia fill it, in any number and order, and Confirma comes last because it moves the folder
 * away from the path they write to. Failures are thrown as EInOutError, and until Confirma
 * succeeds the QTemporaryDir member still owns the folder and removes it.
 */
#include "constancia/CarpetaNueva.h"

#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The flush must come first: fsync writes out only what the system already has, not what QFile
// still holds in its buffer.
void Sincroniza(QFile &Archivo)
{
    if (!Archivo.flush() || ::fsync(Archivo.handle()) != 0)
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(Archivo.fileName(), Archivo.errorString()));
}

// A single rename call with no fallback to copying, so nobody sees a half-moved folder under the
// name A.
void Renombra(const QString &De, const QString &A)
{
    if (std::rename(QFile::encodeName(De).constData(), QFile::encodeName(A).constData()) != 0)
        throw EInOutError(QStringLiteral("No se pudo guardar la carpeta %1").arg(A));
}

}  // namespace

CarpetaNueva::CarpetaNueva(const QString &Destino)
    : temporal_(QDir(Destino).absoluteFilePath(QStringLiteral(".constancia-XXXXXX")))
{
    if (!temporal_.isValid())
        throw EInOutError(
            QStringLiteral("No se pudo crear una carpeta en %1: %2").arg(Destino, temporal_.errorString()));
}

QString CarpetaNueva::Archivo(const QString &Nombre) const
{
    const QString ruta = Ruta() + QLatin1Char('/') + Nombre;
    // Nombre may carry subfolders: for "audio/1.m4a" the folder "audio" is made first.
    if (!QDir().mkpath(QFileInfo(ruta).absolutePath()))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta %1").arg(QFileInfo(ruta).absolutePath()));
    return ruta;
}

void CarpetaNueva::Escribe(const QString &Nombre, const QByteArray &Contenido)
{
    QFile archivo(Archivo(Nombre));
    // NewOnly makes a second write to the same Nombre fail instead of replacing the first file.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) || archivo.write(Contenido) != Contenido.size())
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(archivo.fileName(), archivo.errorString()));
    Sincroniza(archivo);
}

QString CarpetaNueva::Copia(const QString &Origen, const QString &Nombre)
{
    QFile origen(Origen);
    if (!origen.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Origen, origen.errorString()));
    QFile copia(Archivo(Nombre));
    if (!copia.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(copia.fileName(), copia.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray bloque(1 << 20, Qt::Uninitialized);
    for (;;) {
        // Read in blocks of 1 MiB, so the size of the file does not matter for memory. A negative
        // count is an error and 0 is the end.
        const qint64 leidos = origen.read(bloque.data(), bloque.size());
        if (leidos < 0)
            throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Origen, origen.errorString()));
        if (leidos == 0)
            break;
        // The hash takes the same block that is written, so it describes the copy even if Origen
        // changes later.
        hash.addData(QByteArrayView(bloque.constData(), leidos));
        if (copia.write(bloque.constData(), leidos) != leidos)
            throw EInOutError(
                QStringLiteral("No se pudo escribir el archivo %1: %2").arg(copia.fileName(), copia.errorString()));
    }
    Sincroniza(copia);
    return QString::fromLatin1(hash.result().toHex());
}

void CarpetaNueva::Confirma(const QString &Final, bool Reemplaza)
{
    // The hidden folder is private while it is written; the Constancia gets the usual permissions.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    // Subfolders are included. With a umask of 022 each gets 0777 & ~022 = 0755.
    QDirIterator carpetas(Ruta(), QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (carpetas.hasNext())
        ::chmod(QFile::encodeName(carpetas.next()).constData(), 0777 & ~mascara);
    ::chmod(QFile::encodeName(Ruta()).constData(), 0777 & ~mascara);

    const QFileInfo final(Final);
    QString anterior;
    // isSymLink is asked as well because exists() is false for a link whose target is gone, yet
    // the name is taken. Only a real folder is ever replaced, not a file or a link.
    if (final.exists() || final.isSymLink()) {
        if (!Reemplaza || !final.isDir() || final.isSymLink())
            throw EInOutError(QStringLiteral("Ya existe %1").arg(Final));
        // Aside under a hidden name of its own, so it can be put back.
        QTemporaryDir aparte(final.absolutePath() + QStringLiteral("/.anterior-XXXXXX"));
        if (!aparte.isValid())
            throw EInOutError(QStringLiteral("No se pudo reemplazar %1: %2").arg(Final, aparte.errorString()));
        // Otherwise aparte would delete the old folder at the end of this block, before the new
        // one is in place.
        aparte.setAutoRemove(false);
        anterior = aparte.path() + QStringLiteral("/") + final.fileName();
        Renombra(Final, anterior);
    }
    try {
        Renombra(Ruta(), Final);
    } catch (...) {
        if (!anterior.isEmpty()) {
            Renombra(anterior, Final);
            QDir().rmdir(QFileInfo(anterior).absolutePath());
        }
        throw;
    }
    // The folder now lives under Final, so there is nothing left to remove at the temporary path.
    // The old folder goes only after this point, when it can no longer be needed.
    temporal_.setAutoRemove(false);
    if (!anterior.isEmpty())
        QDir(QFileInfo(anterior).absolutePath()).removeRecursively();
}

#include "constancia/EscrituraAtomica.h"

#include "platform/Errors.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

EscrituraAtomica::~EscrituraAtomica()
{
    for (Pendiente &pendiente : pendientes_) {
        pendiente.archivo->close();
        QFile::remove(pendiente.archivo->fileName());
    }
}

QFile &EscrituraAtomica::Archivo(const QString &Destino)
{
    const QFileInfo final(Destino);
    // A unique hidden name beside the final one, so the rename never crosses a file system.
    QTemporaryFile reserva(final.absolutePath() + QStringLiteral("/.") + final.fileName() + QStringLiteral(".XXXXXX"));
    reserva.setAutoRemove(false);
    if (!reserva.open())
        throw EInOutError(
            QStringLiteral("No se pudo crear un archivo en %1: %2").arg(final.absolutePath(), reserva.errorString()));
    // A temporary file is made readable by its owner only; the Constancia gets the usual permissions.
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    ::fchmod(reserva.handle(), 0666 & ~mascara);
    const QString temporal = reserva.fileName();
    reserva.close();
    auto archivo = std::make_unique<QFile>(temporal);
    if (!archivo->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QFile::remove(temporal);
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(temporal, archivo->errorString()));
    }
    pendientes_.push_back({final.absoluteFilePath(), std::move(archivo)});
    return *pendientes_.back().archivo;
}

void EscrituraAtomica::Confirma()
{
    for (Pendiente &pendiente : pendientes_) {
        QFile &archivo = *pendiente.archivo;
        const bool escrito =
            archivo.flush() && ::fsync(archivo.handle()) == 0 && archivo.error() == QFileDevice::NoError;
        archivo.close();
        if (!escrito)
            throw EInOutError(
                QStringLiteral("No se pudo escribir el archivo %1: %2").arg(pendiente.destino, archivo.errorString()));
    }
    // A final name taken by something else than a file would fail halfway through the renames.
    for (const Pendiente &pendiente : pendientes_) {
        const QFileInfo final(pendiente.destino);
        if (final.exists() && (!final.isFile() || final.isSymLink()))
            throw EInOutError(QStringLiteral("No se puede reemplazar %1: no es un archivo").arg(pendiente.destino));
    }
    for (Pendiente &pendiente : pendientes_) {
        // rename() replaces the previous file in one step; QFile::rename would refuse an existing name.
        if (std::rename(QFile::encodeName(pendiente.archivo->fileName()).constData(),
                        QFile::encodeName(pendiente.destino).constData())
            != 0)
            throw EInOutError(QStringLiteral("No se pudo guardar el archivo %1").arg(pendiente.destino));
    }
    pendientes_.clear();
}

#pragma once
// A folder that appears under its final name whole or not at all: everything is written into a hidden
// folder beside the final one (same file system, so the last step is a rename), and Confirma() moves it into
// place. Until then nothing under the final name changes; a folder never confirmed is removed when this
// object goes.

#include <QString>
#include <QTemporaryDir>

class CarpetaNueva {
public:
    // A hidden folder in Destino, made private and empty. EInOutError when it cannot be made.
    explicit CarpetaNueva(const QString &Destino);
    CarpetaNueva(const CarpetaNueva &) = delete;
    CarpetaNueva &operator=(const CarpetaNueva &) = delete;

    // The folder being written, absolute, without a trailing "/".
    QString Ruta() const { return temporal_.path(); }

    // Writes Contenido into the file Nombre (relative to the folder) and flushes it to disk. EInOutError
    // when it fails.
    void Escribe(const QString &Nombre, const QByteArray &Contenido);

    // Copies the file Origen into Nombre (relative to the folder, its parent folders made) and answers the
    // SHA-256 of the bytes copied, in lower-case hex. EInOutError when it fails.
    QString Copia(const QString &Origen, const QString &Nombre);

    // Gives the folder the usual permissions and renames it to Final, which must not exist; with Reemplaza,
    // an existing Final is first moved aside and removed once the new folder took its place (put back when
    // the rename fails). EInOutError when it fails; the folder then stays unconfirmed.
    void Confirma(const QString &Final, bool Reemplaza);

private:
    QString Archivo(const QString &Nombre) const;

    QTemporaryDir temporal_;
};

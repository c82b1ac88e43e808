#pragma once
// Folders that only the current user can reach, for temporary files that another local user must never
// read, swap or plant: a shared base folder is accepted only when it is ours, and each operation works in
// a fresh folder of its own below it.

#include <QString>
#include <QTemporaryDir>

// Creates Carpeta (with its parents) owner-only when it is missing; accepts an existing one only when it
// is a real folder (not a symbolic link) owned by the current user that neither group nor others may
// write. Throws EInOutError naming the folder otherwise.
void AseguraCarpetaPrivada(const QString &Carpeta);

// A fresh folder below Base (mkdtemp: unique name Prefijo + random letters, owner-only), removed with all
// its contents when the object goes. Throws EInOutError when it cannot be created.
class CarpetaPrivada {
public:
    CarpetaPrivada(const QString &Base, const QString &Prefijo);
    CarpetaPrivada(const CarpetaPrivada &) = delete;
    CarpetaPrivada &operator=(const CarpetaPrivada &) = delete;

    // The folder's path with a trailing "/".
    QString Ruta() const;

private:
    QTemporaryDir carpeta_;
};

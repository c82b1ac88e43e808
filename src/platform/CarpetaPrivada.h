#pragma once
// Folders that only the current user can reach, for temporary files that another local user must never
// read, swap or plant: each is made fresh, with a name nobody can know beforehand.

#include <QString>
#include <QTemporaryDir>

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

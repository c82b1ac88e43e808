#pragma once
// The folder where an Estación's spot files can be read from this computer (RutaAudios), indexed once per
// run. The automation logs the path it played on its own computer (a Windows path in `Archivo`); the file
// is found here by its name alone (the part after the last "\" or "/"), without regard to case, anywhere
// below the folder.

#include <QHash>
#include <QString>

class IndiceAudios {
public:
    // Lists every file below Carpeta (an empty or missing folder gives an empty index).
    explicit IndiceAudios(const QString &Carpeta);

    // The file for a logged Archivo; empty when none has that name.
    QString Busca(const QString &Archivo) const;

    // The name part of a logged path: after the last "\" or "/".
    static QString NombreDeArchivo(const QString &Archivo);

    int size() const { return int(archivos_.size()); }

private:
    QHash<QString, QString> archivos_;  // case-folded name -> full path (the first one listed wins)
};

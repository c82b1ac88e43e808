#pragma once
// SHA-256 of files and the manifest that "sha256sum -c" checks: one line per file, the hash in lower-case
// hex, two blanks and the file's name relative to the manifest's folder.

#include <QList>
#include <QString>

namespace Sha256Sums {

// The hash of a file's contents in lower-case hex. EInOutError when it cannot be read.
QString DeArchivo(const QString &Ruta);

// One line of the manifest, ended by "\n". A name holding a backslash or a line break is escaped the way
// sha256sum writes it (a leading backslash on the line).
QString Linea(const QString &Hash, const QString &Nombre);

struct Entrada {
    QString hash;
    QString nombre;
};

// The entries of a manifest, as Linea writes them (escaped names too). EInOutError on a line that is
// not an entry.
QList<Entrada> Lee(const QByteArray &Manifiesto);

}  // namespace Sha256Sums

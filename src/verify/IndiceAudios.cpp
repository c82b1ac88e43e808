/*
 * Maps bare file names to full paths: the constructor walks the folder once, and lookups must fold
 * case exactly as the index did.
 */
#include "verify/IndiceAudios.h"

#include <QDirIterator>

IndiceAudios::IndiceAudios(const QString &Carpeta)
{
    if (Carpeta.isEmpty())
        return;
    QDirIterator it(Carpeta, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString clave = it.fileName().toCaseFolded();
        if (!archivos_.contains(clave))
            archivos_.insert(clave, it.filePath());
    }
}

QString IndiceAudios::NombreDeArchivo(const QString &Archivo)
{
    // A missing separator gives -1, so a bare name has `corte` -1 and is kept whole from position
    // 0.
    const qsizetype corte = std::max(Archivo.lastIndexOf(QLatin1Char('\\')), Archivo.lastIndexOf(QLatin1Char('/')));
    return Archivo.mid(corte + 1).trimmed();
}

QString IndiceAudios::Busca(const QString &Archivo) const
{
    const QString nombre = NombreDeArchivo(Archivo);
    return nombre.isEmpty() ? QString() : archivos_.value(nombre.toCaseFolded());
}

/*
 * Packs a finished Constancia folder into one ZIP for the advertiser, together with a page
 * generated from its CSV. The manifest decides which clips and tables go in; the PDF, the manifest
 * and its signature, if there is one, are added by name. Everything the page needs is read before
 * the output is opened, so an incomplete folder fails without touching an earlier ZIP.
 */
#include "constancia/PaqueteAnunciante.h"

#include "constancia/FirmaDigital.h"
#include "constancia/PaginaAnunciante.h"
#include "constancia/Sha256Sums.h"
#include "platform/Errors.h"
#include "platform/SevenZipArchive.h"
#include "platform/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QByteArray LeeArchivo(const QString &Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Ruta, archivo.errorString()));
    return archivo.readAll();
}

// The one file of the folder whose name ends in Extension.
QString Unico(const QDir &Carpeta, const QString &Extension)
{
    const QStringList hallados = Carpeta.entryList({QStringLiteral("*.") + Extension}, QDir::Files, QDir::Name);
    // None is refused as well as several, since nothing would tell which one the package is about.
    if (hallados.size() != 1)
        throw EInOutError(QStringLiteral("La carpeta %1 debe tener una sola constancia (un .%2); tiene %3.")
                              .arg(Carpeta.absolutePath(), Extension)
                              .arg(hallados.size()));
    return hallados.constFirst();
}

}  // namespace

namespace PaqueteAnunciante {

QString NombrePorOmision(const QString &Carpeta)
{
    // absolutePath drops a trailing slash, so "/datos/Enero/" still gives "/datos/Enero.zip",
    // beside the folder and not in it.
    const QFileInfo carpeta(QDir(Carpeta).absolutePath());
    return carpeta.absolutePath() + QLatin1Char('/') + carpeta.fileName() + QStringLiteral(".zip");
}

void Escribe(const QString &Carpeta, const QString &Zip)
{
    const QDir carpeta(Carpeta);
    const QString pdf = Unico(carpeta, QStringLiteral("pdf"));
    const QString csv = Unico(carpeta, QStringLiteral("csv"));
    const QByteArray manifiesto = LeeArchivo(carpeta.filePath(FirmaDigital::kManifiesto));

    // The PDF is added by hand because the manifest does not list it; the contains() check below
    // keeps a name from being packed twice.
    QStringList archivos{pdf};
    for (const Sha256Sums::Entrada &entrada : Sha256Sums::Lee(manifiesto)) {
        // A name must already equal its cleaned form; one that cleaning would change stops the
        // package.
        if (SevenZipArchive::safeRelativePath(entrada.nombre) != entrada.nombre)
            throw EInOutError(
                QStringLiteral("El manifiesto nombra un archivo fuera de la carpeta: %1").arg(entrada.nombre));
        if (!archivos.contains(entrada.nombre))
            archivos << entrada.nombre;
    }
    archivos << FirmaDigital::kManifiesto;
    // A folder without this signature is packed all the same.
    if (QFileInfo::exists(carpeta.filePath(FirmaDigital::kFirmaManifiesto)))
        archivos << FirmaDigital::kFirmaManifiesto;

    const QByteArray pagina =
        PaginaAnunciante::Genera({QFileInfo(pdf).completeBaseName(), pdf, csv, FirmaDigital::Huella(manifiesto)},
                                 QString::fromUtf8(LeeArchivo(carpeta.filePath(csv))));

    // Entries share the folder's name as their root, so unzipping makes a single folder.
    const QString raiz = QFileInfo(carpeta.absolutePath()).fileName() + QLatin1Char('/');
    // QSaveFile writes to a temporary file and replaces Zip only at commit(); an exception before
    // that leaves the previous file in place.
    QSaveFile salida(Zip);
    if (!salida.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(Zip, salida.errorString()));
    {
        // The inner block ends the writer's life before commit() closes the handle it writes to.
        ZipWriter zip(salida.handle());
        zip.addData(pagina, raiz + QStringLiteral("index.html"));
        for (const QString &archivo : archivos)
            zip.addFile(carpeta.filePath(archivo), raiz + archivo);
        zip.finish();
    }
    if (!salida.commit())
        throw EInOutError(QStringLiteral("No se pudo escribir el archivo %1: %2").arg(Zip, salida.errorString()));
}

}  // namespace PaqueteAnunciante

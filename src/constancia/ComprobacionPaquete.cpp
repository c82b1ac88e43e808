/*
 * Checks an issued package on disk and gathers every fault as a line of text instead of stopping
 * at the first. The manifest's bytes come first: they give the fingerprint, the list of names to
 * hash and the data that the detached signature is verified against. The PDFs come last, because
 * each is compared with both that fingerprint and the manifest's signer. One result object passes
 * through all the steps, and the package is valid only when no step added a fault.
 */
#include "constancia/ComprobacionPaquete.h"

#include "constancia/FirmaCms.h"
#include "constancia/FirmaDigital.h"
#include "constancia/FirmaPdf.h"
#include "constancia/Sha256Sums.h"
#include "platform/Errors.h"
#include "platform/SevenZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

namespace {

// The manifest's files against their hashes; returns the names it lists.
QSet<QString> CompruebaManifiesto(const QDir &Carpeta, const QByteArray &Manifiesto, ResultadoComprobacion &Resultado)
{
    QSet<QString> listados;
    for (const Sha256Sums::Entrada &entrada : Sha256Sums::Lee(Manifiesto)) {
        // Recorded before any check, so a listed file that fails is reported as a fault and not
        // again as a file outside the manifest.
        listados.insert(entrada.nombre);
        // Counts entries, not successes: a missing or altered file is counted too.
        ++Resultado.archivos;
        const QString ruta = Carpeta.filePath(entrada.nombre);
        // A name must come back unchanged from the path check. This has to precede the lines
        // below, which look up and read whatever path the manifest gives.
        if (SevenZipArchive::safeRelativePath(entrada.nombre) != entrada.nombre) {
            Resultado.fallas << QStringLiteral("%1: nombre no válido en el manifiesto").arg(entrada.nombre);
            continue;
        }
        if (!QFileInfo(ruta).isFile()) {
            Resultado.fallas << QStringLiteral("%1: falta").arg(entrada.nombre);
            continue;
        }
        try {
            if (Sha256Sums::DeArchivo(ruta) != entrada.hash)
                Resultado.fallas
                    << QStringLiteral("%1: alterado (su SHA-256 no es el del manifiesto)").arg(entrada.nombre);
        } catch (const EInOutError &error) {
            // A file that cannot be read becomes a fault of its own, and the loop goes on to the
            // next entry.
            Resultado.fallas << QStringLiteral("%1: %2").arg(entrada.nombre, error.message());
        }
    }
    return listados;
}

// Needs Resultado.huella already set and the manifest's signature already verified. Every
// signature in the PDF is checked, so one good signature does not make up for a bad one.
void CompruebaPdf(const QDir &Carpeta, const QString &Nombre, const FirmaCms::Verificacion &DelManifiesto,
                  const QString &Autoridades, ResultadoComprobacion &Resultado)
{
    QFile archivo(Carpeta.filePath(Nombre));
    if (!archivo.open(QIODevice::ReadOnly)) {
        Resultado.fallas << QStringLiteral("%1: no se pudo leer").arg(Nombre);
        return;
    }
    // PDFs add to the same count as the manifest's entries: four listed files and one PDF give 5.
    ++Resultado.archivos;
    QList<FirmaPdf::FirmaEncontrada> firmas;
    try {
        firmas = FirmaPdf::Firmas(archivo.readAll());
    } catch (const EInOutError &) {
        Resultado.fallas << QStringLiteral("%1: alterado (no se puede leer como PDF)").arg(Nombre);
        return;
    }
    if (firmas.isEmpty()) {
        Resultado.fallas << QStringLiteral("%1: no tiene firma").arg(Nombre);
        return;
    }
    for (const FirmaPdf::FirmaEncontrada &firma : firmas) {
        if (!firma.problema.isEmpty()) {
            Resultado.fallas << QStringLiteral("%1: %2").arg(Nombre, firma.problema);
            continue;
        }
        // An empty DelManifiesto.huella, as when the .p7s file is missing, skips the comparison of
        // signers; the caller has already recorded that fault.
        const FirmaCms::Verificacion verificacion = FirmaCms::Verifica(firma.cms, firma.datosFirmados, Autoridades);
        if (!verificacion.valida)
            Resultado.fallas << QStringLiteral("%1: firma no válida: %2").arg(Nombre, verificacion.problema);
        else if (!DelManifiesto.huella.isEmpty() && verificacion.huella != DelManifiesto.huella)
            Resultado.fallas
                << QStringLiteral("%1: lo firmó %2, no el firmante del manifiesto").arg(Nombre, verificacion.firmante);
        // Checked whatever the outcome above, so one signature can add two faults. This ties the
        // PDF to this manifest: a PDF validly signed for another package names another
        // fingerprint.
        if (firma.razon != FirmaDigital::Razon(Resultado.huella))
            Resultado.fallas << QStringLiteral("%1: su firma no nombra la huella de este SHA256SUMS").arg(Nombre);
    }
}

}  // namespace

namespace ComprobacionPaquete {

ResultadoComprobacion Comprueba(const QString &Carpeta, const QString &Autoridades)
{
    ResultadoComprobacion resultado;
    const QDir carpeta(Carpeta);
    QFile archivoManifiesto(carpeta.filePath(FirmaDigital::kManifiesto));
    if (!archivoManifiesto.open(QIODevice::ReadOnly)) {
        resultado.fallas
            << QStringLiteral("%1: falta; no hay con qué comprobar los archivos").arg(FirmaDigital::kManifiesto);
        // The result keeps its default of not valid, with no fingerprint or signer.
        return resultado;
    }
    const QByteArray manifiesto = archivoManifiesto.readAll();
    resultado.huella = FirmaDigital::Huella(manifiesto);
    QSet<QString> listados;
    try {
        // If this throws, listados stays empty, so the files on disk are treated below as outside
        // the manifest.
        listados = CompruebaManifiesto(carpeta, manifiesto, resultado);
    } catch (const EInOutError &error) {
        resultado.fallas << QStringLiteral("%1: %2").arg(FirmaDigital::kManifiesto, error.message());
    }

    QFile archivoFirma(carpeta.filePath(FirmaDigital::kFirmaManifiesto));
    FirmaCms::Verificacion delManifiesto;
    if (!archivoFirma.open(QIODevice::ReadOnly)) {
        resultado.fallas << QStringLiteral("%1: falta; el paquete no está firmado").arg(FirmaDigital::kFirmaManifiesto);
    } else {
        delManifiesto = FirmaCms::Verifica(archivoFirma.readAll(), manifiesto, Autoridades);
        resultado.firmante = delManifiesto.firmante;
        resultado.fecha = delManifiesto.fecha;
        if (!delManifiesto.valida)
            resultado.fallas << QStringLiteral("%1: %2").arg(FirmaDigital::kFirmaManifiesto, delManifiesto.problema);
    }

    // The PDF (at the top of the folder) is outside the manifest: it stands on its own signature, which must
    // be the manifest's signer's. Any other file outside the manifest is only mentioned.
    const QStringList propios{FirmaDigital::kManifiesto, FirmaDigital::kFirmaManifiesto};
    int pdfs = 0;
    QStringList presentes;
    // Hidden files and subfolders are included so that nothing extra goes unmentioned. Paths are
    // made relative to the folder to match the manifest's form, such as "fidelos/" and a name.
    for (QDirIterator archivos(Carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); archivos.hasNext();)
        presentes << carpeta.relativeFilePath(archivos.next());
    // Directory order is not guaranteed; sorting keeps the messages in a stable order.
    presentes.sort();
    for (const QString &nombre : std::as_const(presentes)) {
        if (listados.contains(nombre) || propios.contains(nombre))
            continue;
        // A name with a slash lies in a subfolder, so a PDF there only gets a notice and does not
        // count as the constancia.
        if (!nombre.contains(QLatin1Char('/')) && nombre.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            ++pdfs;
            CompruebaPdf(carpeta, nombre, delManifiesto, Autoridades, resultado);
        } else {
            resultado.avisos
                << QStringLiteral("%1: no está en el manifiesto; no forma parte de lo firmado").arg(nombre);
        }
    }
    if (pdfs == 0)
        resultado.fallas << QStringLiteral("falta la constancia en PDF");
    // Notices in avisos do not affect validity.
    resultado.valido = resultado.fallas.isEmpty();
    return resultado;
}

}  // namespace ComprobacionPaquete

/*
 * Checks a batch of logged spots against the recordings: for each one it gathers the candidate
 * audio files, hands them to a single VerificadorAire and passes the result to the caller's
 * callback. ReferenciasDelLote finds the candidates and remembers them by trimmed, case-folded
 * key, so spots that repeat a key share one library lookup and at most one prompt. A reason left
 * by that lookup also decides the flow: the spot is then reported as an error without being
 * checked. The batch is held by reference and must outlive the resolver.
 */
#include "verify/VerificaSpots.h"

#include "core/NvkProgress.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Whether the library's copy still holds the audio it was added with.
bool CopiaIntacta(const VersionSpot &Version)
{
    // A file that cannot be opened counts as changed. toHex gives lowercase digits and the
    // comparison is case-sensitive, so the stored sha256 has to be lowercase too.
    QFile copia(Version.archivo);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return copia.open(QIODevice::ReadOnly) && hash.addData(&copia)
           && QString::fromLatin1(hash.result().toHex()) == Version.sha256;
}

VersionSpot DeArchivo(const QString &Archivo)
{
    VersionSpot version;
    // The file name stands in for a version name, so it is what the result shows as the version
    // heard.
    version.version = QFileInfo(Archivo).fileName();
    version.archivo = Archivo;
    return version;
}

}  // namespace

ReferenciasDelLote::ReferenciasDelLote(const LoteVerificacion &Lote)
    : lote_(Lote),
      audios_(Lote.carpetaSpots.isEmpty() ? Lote.rutaAudios : QString())
{
    if (Lote.carpetaSpots.isEmpty())
        return;
    // Sorting by name settles duplicates: of CM-PAN.mp3 and CM-PAN.wav the first one, the mp3, is
    // kept.
    for (const QFileInfo &archivo : QDir(Lote.carpetaSpots).entryInfoList(QDir::Files, QDir::Name)) {
        const QString clave = archivo.completeBaseName().trimmed().toCaseFolded();
        if (!porClave_.contains(clave))
            porClave_.insert(clave, archivo.absoluteFilePath());
    }
}

const QList<VersionSpot> &ReferenciasDelLote::DeLaBiblioteca(const QString &Clave)
{
    const QString clave = Clave.trimmed().toCaseFolded();
    // An empty list is remembered as well, so a key without versions is not looked up again.
    if (!biblioteca_.contains(clave)) {
        QList<VersionSpot> versiones;
        if (lote_.biblioteca) {
            for (const VersionSpot &version : lote_.biblioteca->DeClave(lote_.estacionId, Clave)) {
                versiones << version;
                if (!CopiaIntacta(version))
                    danadas_.insert(clave, QStringLiteral("La copia de la versión \"%1\" de %2 en la biblioteca de "
                                                          "spots cambió o falta: %3")
                                               .arg(version.version, version.clave, version.archivo));
            }
        }
        biblioteca_.insert(clave, versiones);
    }
    return biblioteca_[clave];
}

QList<VersionSpot> ReferenciasDelLote::DelSpot(const SpotAVerificar &Spot, QString &Error)
{
    if (!lote_.carpetaSpots.isEmpty()) {
        const QString archivo = porClave_.value(Spot.clave.trimmed().toCaseFolded());
        return archivo.isEmpty() ? QList<VersionSpot>() : QList<VersionSpot>{DeArchivo(archivo)};
    }
    // This reference points into biblioteca_, which OfreceAgregar writes to, so it must not be
    // read after that call.
    const QList<VersionSpot> &versiones = DeLaBiblioteca(Spot.clave);
    // One damaged copy withholds the intact versions of the key too, for all its spots in the
    // batch.
    if (const auto danada = danadas_.constFind(Spot.clave.trimmed().toCaseFolded()); danada != danadas_.constEnd()) {
        Error = *danada;
        return {};
    }
    if (!versiones.isEmpty())
        return versiones;
    const QString logueado = audios_.Busca(Spot.archivo);
    if (!logueado.isEmpty())
        return {DeArchivo(logueado)};
    const VersionSpot agregada = OfreceAgregar(Spot, Error);
    return agregada.archivo.isEmpty() ? QList<VersionSpot>() : QList<VersionSpot>{agregada};
}

VersionSpot ReferenciasDelLote::OfreceAgregar(const SpotAVerificar &Spot, QString &Error)
{
    const QString clave = Spot.clave.trimmed().toCaseFolded();
    if (!lote_.ofreceAgregar || !lote_.biblioteca || ofrecidas_.contains(clave))
        return {};
    // Marked before asking, so a cancelled dialog or a failed addition is not followed by another
    // prompt for the key.
    ofrecidas_.insert(clave);
    const QString nombre = IndiceAudios::NombreDeArchivo(Spot.archivo);
    const QString titulo =
        (nombre.isEmpty()
             ? QStringLiteral("Seleccione el audio del spot con clave %1 (el registro no indica su archivo)")
                   .arg(Spot.clave)
             : QStringLiteral("Seleccione el audio del spot con clave %1 (no se encontró %2)").arg(Spot.clave, nombre))
        + QStringLiteral("; se agregará a la biblioteca de spots");
    const QString elegido = Prompts::handler().chooseOpenFile(
        titulo, QString(), QStringLiteral("Audio (*.mp3 *.wav *.m4a *.mp4 *.aac *.ogg *.flac *.wma);;Todos (*)"));
    if (elegido.isEmpty())
        return {};
    try {
        const VersionSpot agregada = lote_.biblioteca->AgregaElegida(lote_.estacionId, Spot.clave.trimmed(), elegido);
        // Replaces the empty list remembered earlier, so later spots of the key find the new
        // version without asking.
        biblioteca_[clave] = {agregada};
        return agregada;
    } catch (const Exception &error) {
        Error = error.message();
        return {};
    }
}

bool VerificaSpots(const LoteVerificacion &Lote,
                   const std::function<void(int, const ResultadoVerificacion &)> &Resultado)
{
    ReferenciasDelLote referencias(Lote);
    VerificadorAire verificador;
    const ProgressScope progreso(int(Lote.spots.size()), QStringLiteral("Verificando al aire ..."), true);
    for (int i = 0; i < Lote.spots.size(); ++i) {
        if (ProgressCancelled())
            return false;
        const SpotAVerificar &spot = Lote.spots.at(i);
        ResultadoVerificacion resultado;
        const QList<VersionSpot> versiones = referencias.DelSpot(spot, resultado.mensaje);
        if (resultado.mensaje.isEmpty()) {
            // Every version of the key goes together: the check tells them apart and names the one heard;
            // none gives "without reference audio".
            SolicitudVerificacion solicitud{Lote.rutaGrabex, QString(), spot.fecha, spot.duracionMs,
                                            Lote.ventanaSegundos};
            // Validity is judged on each spot's own day, so the same version can be expected for
            // one spot and wrong for another.
            for (const VersionSpot &version : versiones)
                solicitud.versiones.append({version.version, version.archivo, version.VigenteEl(spot.fecha.date())});
            resultado = verificador.Verifica(solicitud);
        }
        Resultado(i, resultado);
        StepProgress(progreso.level(), 1);
    }
    return true;
}

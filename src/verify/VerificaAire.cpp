/*
 * Decides whether a spot was heard on air around its logged moment. A request goes through fixed
 * stages: the reference versions are decoded and fingerprinted, the off-air stretch around the
 * moment is read, each usable version is judged against it, and the best judgment becomes the
 * answer. The stages before the judging can end the check early with a state or a message.
 * References and recording indexes stay in the verifier between calls, so later requests reuse
 * them.
 */
#include "verify/VerificaAire.h"

#include "verify/AudioAnalisis.h"
#include "verify/BuscaCoincidencia.h"
#include "verify/VentanaGrabacion.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// Below this the reference holds nothing to look for (dB of the loudest 10 ms).
constexpr float kReferenciaSilenciosa = -60;
// The whole reference must agree at least this well for `verified`; a twin spot (same bed and voice,
// other words) agrees on its bed alone and stays below it.
constexpr double kCorrelacionVerificada = 0.5;
// A spot that started: its first seconds heard (this many of the first three).
constexpr int kInicioOido = 2;

// With a step of 0.001, 1.23456 becomes 1.235.
double Redondea(double valor, double paso) { return std::round(valor / paso) * paso; }

// How the spot was heard at the best place of one version in the stretch; VentanaSegundos: where the
// logged start lies in the stretch.
ResultadoVerificacion Juzga(const HuellaAudio &Referencia, const HuellaAudio &Tramo, int VentanaSegundos)
{
    // Works from the per-second marks of the best place found. The share of seconds heard and the
    // agreement of the whole are weighed separately, because a spot cut short can agree well in
    // the part that was aired.
    ResultadoVerificacion resultado;
    const Coincidencia coincidencia = BuscaCoincidencia(Referencia, Tramo);
    int comparados = 0, oidos = 0, oidosAlInicio = 0, vistosAlInicio = 0;
    for (size_t i = 0; i < coincidencia.oidos.size(); ++i) {
        // Seconds without sound worth comparing are left out of both counts, so a pause in the
        // spot neither raises nor lowers the coverage.
        if (!coincidencia.conSonido[i])
            continue;
        ++comparados;
        oidos += coincidencia.oidos[i] ? 1 : 0;
        // The first three seconds with sound, not the first three of the file: if second 0 is
        // silent, seconds 1 to 3 are the ones examined.
        if (vistosAlInicio < 3) {
            ++vistosAlInicio;
            oidosAlInicio += coincidencia.oidos[i] ? 1 : 0;
        }
    }
    // With 24 of 27 comparable seconds heard the coverage is 0.889.
    resultado.cobertura = comparados > 0 ? double(oidos) / comparados : 0;
    resultado.confianza = std::clamp(coincidencia.correlacion, 0.0, 1.0);
    const bool completo = resultado.cobertura >= VerificadorAire::kCoberturaVerificada
                          && coincidencia.correlacion >= kCorrelacionVerificada;
    // `min` eases the first test when fewer than two seconds can be compared. The second test
    // still asks for two heard in all, which also stops a reference with nothing to compare from
    // passing as 0 >= 0.
    const bool empezo = oidosAlInicio >= std::min(kInicioOido, vistosAlInicio) && oidos >= kInicioOido;
    if (completo)
        resultado.estado = EstadoAire::Verified;
    else if (empezo)
        resultado.estado = EstadoAire::Partial;
    else
        resultado.estado = EstadoAire::NotFound;
    // The search returns its best place even for a spot that was not aired, so the offset is set
    // only when the spot counts as heard.
    if (resultado.estado != EstadoAire::NotFound) {
        const double inicio = coincidencia.retrasoCuadros / HuellaAudio::kCuadrosPorSegundo;
        // A start at frame 1550 is 15.5 s into the stretch; with a window of 15 s that is +0.5,
        // half a second after the logged moment. A spot that played early gives a negative value.
        resultado.desplazamiento = Redondea(inicio - VentanaSegundos, 0.001);
    }
    return resultado;
}

// Which of two versions' results tells better what was heard: the one found at all, then the one heard
// more fully, then the one that agrees better.
bool MejorQue(const ResultadoVerificacion &A, const ResultadoVerificacion &B)
{
    // A `WrongVersion` result counts as found here, so another version heard at 0.9 beats the
    // expected one heard at 0.6. On a full tie the answer is false, and the version judged earlier
    // stays.
    const bool halladoA = A.estado != EstadoAire::NotFound, halladoB = B.estado != EstadoAire::NotFound;
    if (halladoA != halladoB)
        return halladoA;
    if (A.cobertura != B.cobertura)
        return A.cobertura > B.cobertura;
    return A.confianza > B.confianza;
}

}  // namespace

QString NombreEstado(EstadoAire Estado)
{
    // No `default`, so a compiler can warn about a new state without a name. `Error` leaves the
    // switch to share the final return.
    switch (Estado) {
    case EstadoAire::Verified: return QStringLiteral("verified");
    case EstadoAire::Partial: return QStringLiteral("partial");
    case EstadoAire::NotFound: return QStringLiteral("not_found");
    case EstadoAire::NoRecording: return QStringLiteral("no_recording");
    case EstadoAire::WrongVersion: return QStringLiteral("wrong_version");
    case EstadoAire::NoReference: return QStringLiteral("no_reference");
    case EstadoAire::Error: break;
    }
    return QStringLiteral("error");
}

QString TextoVerificacion(const ResultadoVerificacion &Resultado)
{
    // Only the plus sign is added by hand, as a negative number brings its own: 0.5 reads " (+0.50
    // s)". Without an offset the text is empty.
    const QString desplazamiento = Resultado.desplazamiento
                                       ? QStringLiteral(" (%1%2 s)")
                                             .arg(*Resultado.desplazamiento >= 0 ? QStringLiteral("+") : QString())
                                             .arg(*Resultado.desplazamiento, 0, 'f', 2)
                                       : QString();
    switch (Resultado.estado) {
    case EstadoAire::Verified: return QStringLiteral("Verificado") + desplazamiento;
    case EstadoAire::Partial:
        return QStringLiteral("Parcial %1 %").arg(std::lround(Resultado.cobertura * 100)) + desplazamiento;
    case EstadoAire::NotFound: return QStringLiteral("No encontrado");
    case EstadoAire::NoRecording: return QStringLiteral("Sin grabación");
    case EstadoAire::WrongVersion: return QStringLiteral("No coincide la versión");
    case EstadoAire::NoReference: return QStringLiteral("Sin audio de referencia");
    case EstadoAire::Error: break;
    }
    return QStringLiteral("Error: ") + Resultado.mensaje;
}

const VerificadorAire::Referencia &VerificadorAire::LeeReferencia(const QString &Archivo)
{
    const QFileInfo info(Archivo);
    // Size and modification time are part of the key, so a reference file that is replaced under
    // the same name is decoded again.
    const QString clave = info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
                          + QString::number(info.lastModified().toMSecsSinceEpoch());
    // Failures are kept as well: a file that could not be used gives the same error again without
    // another decode while it stays unchanged.
    auto encontrada = referencias_.find(clave);
    if (encontrada != referencias_.end())
        return *encontrada;

    Referencia referencia;
    std::vector<float> muestras;
    QString error;
    if (Archivo.isEmpty())
        referencia.error = QStringLiteral("No se indicó el audio de referencia");
    else if (!DecodificaParaAnalisis(Archivo, 0, -1, muestras, referencia.segundos, error))
        referencia.error = QStringLiteral("El audio de referencia no se puede leer: ") + error;
    else {
        // The length comes from the samples obtained, replacing the decoder's figure, so it
        // matches what the fingerprint covers.
        referencia.segundos = double(muestras.size()) / kTasaAnalisis;
        referencia.huella = CalculaHuella(muestras);
        const auto &energia = referencia.huella.energia;
        // This test must come before the loudness one, since the maximum of an empty list cannot
        // be dereferenced. The 100 frames asked for take 256 + 99 × 80 = 8176 samples, slightly
        // over a second.
        if (referencia.huella.cuadros < int(HuellaAudio::kCuadrosPorSegundo))
            referencia.error =
                QStringLiteral("El audio de referencia está vacío o dura menos de un segundo: ") + Archivo;
        else if (*std::max_element(energia.begin(), energia.end()) < kReferenciaSilenciosa)
            referencia.error = QStringLiteral("El audio de referencia está en silencio: ") + Archivo;
    }
    return *referencias_.insert(clave, std::move(referencia));
}

IndiceGrabaciones &VerificadorAire::Grabaciones(const QString &RutaGrabaciones)
{
    // The index is built only the first time a path appears; later calls get the same one.
    return grabaciones_.try_emplace(RutaGrabaciones, RutaGrabaciones).first->second;
}

ResultadoVerificacion VerificadorAire::Verifica(const SolicitudVerificacion &Solicitud)
{
    ResultadoVerificacion resultado;
    if (!Solicitud.momento.isValid() || Solicitud.ventanaSegundos < 0) {
        resultado.mensaje = QStringLiteral("El momento o la ventana de la verificación no son válidos");
        return resultado;
    }
    QList<VersionReferencia> versiones = Solicitud.versiones;
    // A request with a single reference becomes a list of one unnamed, expected version, so the
    // steps below handle one case.
    if (versiones.isEmpty() && !Solicitud.referencia.isEmpty())
        versiones.append({QString(), Solicitud.referencia, true});
    if (versiones.isEmpty()) {
        resultado.estado = EstadoAire::NoReference;
        return resultado;
    }

    // Every version is read first: an expected one that cannot be read stops the check; another is left
    // out with a note.
    std::vector<std::pair<const VersionReferencia *, const Referencia *>> candidatas;
    QStringList notas;
    double masLarga = 0;
    for (const VersionReferencia &version : versiones) {
        const Referencia &referencia = LeeReferencia(version.archivo);
        if (!referencia.error.isEmpty()) {
            if (version.esperada) {
                resultado.mensaje = referencia.error;
                return resultado;
            }
            notas << referencia.error;
            continue;
        }
        candidatas.emplace_back(&version, &referencia);
        masLarga = std::max(masLarga, referencia.segundos);
    }
    if (candidatas.empty()) {
        // No version could be used, and the message joins the reasons gathered above.
        resultado.mensaje = notas.join(QStringLiteral("; "));
        return resultado;
    }
    // Without a logged duration the longest usable reference stands in for it.
    const qint64 duracionMs = Solicitud.duracionMs > 0 ? Solicitud.duracionMs : qint64(masLarga * 1000);
    const qint64 ventanaMs = qint64(Solicitud.ventanaSegundos) * 1000;
    // A 30 s spot with a window of 15 s is looked for in 60 s of audio.
    const qint64 tramoMs = duracionMs + 2 * ventanaMs;
    // The search needs a stretch at least as long as the reference, and testing the longest one
    // covers the rest. A 10 s duration with a 5 s window gives 20 s, so a 25 s reference is
    // refused.
    if (masLarga * 1000 > tramoMs) {
        resultado.mensaje = QStringLiteral(
                                "El audio de referencia (%1 s) dura más que la ventana revisada (%2 s): "
                                "amplíe la ventana")
                                .arg(masLarga, 0, 'f', 1)
                                .arg(tramoMs / 1000.0, 0, 'f', 1);
        return resultado;
    }

    // Starting one window early puts the logged moment `ventanaSegundos` into the stretch, the
    // amount `Juzga` subtracts to get the offset.
    const QDateTime desde = Solicitud.momento.addMSecs(-ventanaMs);
    const VentanaGrabacion ventana = LeeVentanaGrabacion(Grabaciones(Solicitud.rutaGrabaciones), desde,
                                                         Solicitud.momento.addMSecs(duracionMs + ventanaMs));
    notas += ventana.errores;
    // Set before the next exit, so versions left out and recordings read in part are reported
    // whatever the outcome.
    resultado.mensaje = notas.join(QStringLiteral("; "));
    // Only the logged span counts: audio in the margins alone still means no recording, while
    // partial cover of the span is enough to go on.
    if (ventana.cubiertoEntre(ventanaMs, ventanaMs + duracionMs) == 0) {
        resultado.estado = EstadoAire::NoRecording;
        return resultado;
    }

    // Each version is looked for; the one heard best names the result.
    const HuellaAudio tramo = CalculaHuella(ventana.muestras);
    // The stretch is fingerprinted once, outside the loop, and shared by the versions.
    std::optional<ResultadoVerificacion> mejor;
    for (const auto &[version, referencia] : candidatas) {
        ResultadoVerificacion juicio = Juzga(referencia->huella, tramo, Solicitud.ventanaSegundos);
        juicio.version = version->nombre;
        // Changed before the comparison, which treats it as found; coverage and offset stay as
        // judged.
        if (!version->esperada && juicio.estado != EstadoAire::NotFound)
            juicio.estado = EstadoAire::WrongVersion;
        if (!mejor || MejorQue(juicio, *mejor))
            mejor = juicio;
    }
    // `Juzga` sets no message, so the notes are put on the winner here. There is always a winner,
    // as an empty candidate list returned earlier.
    mejor->mensaje = resultado.mensaje;
    // When no version was heard, the best of them is only the least unlike, so its name is not
    // reported.
    if (mejor->estado == EstadoAire::NotFound)
        mejor->version.clear();
    return *mejor;
}

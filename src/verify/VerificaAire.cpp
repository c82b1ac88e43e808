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
// A spot that started: this many seconds heard one after the other.
constexpr int kSeguidosOidos = 3;
// The share of a spot that talk or a loud bed may hide at its start while the rest is heard in order.
constexpr double kInicioTapado = 0.3;
// Seconds at a spot's end that must be heard: they show it ran to its end.
constexpr int kSegundosFinales = 3;
// A second of one version that another version holds this well is not one that tells them apart.
constexpr double kAcuerdoEntreVersiones = 0.75;

double Redondea(double valor, double paso) { return std::round(valor / paso) * paso; }

// The seconds that tell a version apart: those no other version of its key holds (Acuerdos: per other
// version, how well it holds each second), and its last kSegundosFinales seconds with sound.
std::vector<bool> SegundosDecisivos(const Coincidencia &Oida, const std::vector<const std::vector<double> *> &Acuerdos)
{
    const size_t n = Oida.oidos.size();
    std::vector<bool> decisivos(n, false);
    for (size_t i = 0; i < n; ++i) {
        if (!Oida.conSonido[i])
            continue;
        decisivos[i] = !Acuerdos.empty();
        for (const std::vector<double> *acuerdo : Acuerdos)
            if (i < acuerdo->size() && (*acuerdo)[i] >= kAcuerdoEntreVersiones)
                decisivos[i] = false;
    }
    int finales = 0;
    for (size_t i = n; i-- > 0 && finales < kSegundosFinales;) {
        if (Oida.conSonido[i]) {
            decisivos[i] = true;
            ++finales;
        }
    }
    return decisivos;
}

// Whether each stretch of decisive seconds (one after the other) was mostly heard: two of three.
bool DecisivosOidos(const Coincidencia &Oida, const std::vector<bool> &Decisivos)
{
    size_t i = 0;
    while (i < Decisivos.size()) {
        if (!Decisivos[i]) {
            ++i;
            continue;
        }
        int tramo = 0, oidos = 0;
        for (; i < Decisivos.size() && (Decisivos[i] || !Oida.conSonido[i]); ++i) {
            if (!Decisivos[i])
                continue;
            ++tramo;
            oidos += Oida.oidos[i] ? 1 : 0;
        }
        if (3 * oidos < 2 * tramo)
            return false;
    }
    return true;
}

// How one version was heard in the stretch: decided from the seconds heard in order. Verified: its
// decisive seconds heard and, from the first second heard on, nearly all of it (talk over its start
// may hide a little); partial: some seconds heard one after the other.
ResultadoVerificacion Juzga(const Coincidencia &Oida, const std::vector<bool> &Decisivos, int VentanaSegundos)
{
    ResultadoVerificacion resultado;
    int comparados = 0, oidos = 0, antesDelPrimero = 0, seguidos = 0, masSeguidos = 0;
    bool alguno = false;
    for (size_t i = 0; i < Oida.oidos.size(); ++i) {
        if (!Oida.conSonido[i])
            continue;
        ++comparados;
        const bool oido = Oida.oidos[i];
        oidos += oido ? 1 : 0;
        alguno = alguno || oido;
        antesDelPrimero += alguno ? 0 : 1;
        seguidos = oido ? seguidos + 1 : 0;
        masSeguidos = std::max(masSeguidos, seguidos);
    }
    resultado.cobertura = comparados > 0 ? double(oidos) / comparados : 0;
    resultado.confianza = std::clamp(Oida.correlacion, 0.0, 1.0);
    resultado.escala = Oida.escala;
    const int despues = comparados - antesDelPrimero;
    const bool enOrden = resultado.cobertura >= VerificadorAire::kCoberturaVerificada
                         || (antesDelPrimero <= kInicioTapado * comparados && despues > 0
                             && double(oidos) / despues >= VerificadorAire::kCoberturaVerificada);
    const bool completo = enOrden && Oida.correlacion >= kCorrelacionVerificada && DecisivosOidos(Oida, Decisivos);
    if (completo)
        resultado.estado = EstadoAire::Verified;
    else if (masSeguidos >= std::min(kSeguidosOidos, comparados) && oidos > 0)
        resultado.estado = EstadoAire::Partial;
    else
        resultado.estado = EstadoAire::NotFound;
    if (resultado.estado != EstadoAire::NotFound) {
        const double inicio = Oida.retrasoCuadros / HuellaAudio::kCuadrosPorSegundo;
        resultado.desplazamiento = Redondea(inicio - VentanaSegundos, 0.001);
    }
    return resultado;
}

// Which of two versions' results tells better what was heard: the one heard whole, then the one found
// at all, then the one of which more seconds were heard, then the one expected, then the one that
// agrees better.
bool MejorQue(const ResultadoVerificacion &A, bool EsperadaA, double OidosA, const ResultadoVerificacion &B,
              bool EsperadaB, double OidosB)
{
    const bool completaA = A.estado == EstadoAire::Verified, completaB = B.estado == EstadoAire::Verified;
    if (completaA != completaB)
        return completaA;
    const bool halladaA = A.estado != EstadoAire::NotFound, halladaB = B.estado != EstadoAire::NotFound;
    if (halladaA != halladaB)
        return halladaA;
    if (std::abs(OidosA - OidosB) > 0.5)
        return OidosA > OidosB;
    if (EsperadaA != EsperadaB)
        return EsperadaA;
    return A.confianza > B.confianza;
}

}  // namespace

QString NombreEstado(EstadoAire Estado)
{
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
    const QString clave = info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
                          + QString::number(info.lastModified().toMSecsSinceEpoch());
    auto encontrada = referencias_.find(clave);
    if (encontrada != referencias_.end())
        return encontrada->second;

    Referencia referencia;
    referencia.clave = clave;
    std::vector<float> muestras;
    QString error;
    if (Archivo.isEmpty())
        referencia.error = QStringLiteral("No se indicó el audio de referencia");
    else if (!DecodificaParaAnalisis(Archivo, 0, -1, muestras, referencia.segundos, error))
        referencia.error = QStringLiteral("El audio de referencia no se puede leer: ") + error;
    else {
        referencia.segundos = double(muestras.size()) / kTasaAnalisis;
        referencia.huella = CalculaHuella(muestras);
        const auto &energia = referencia.huella.energia;
        if (referencia.huella.cuadros < int(HuellaAudio::kCuadrosPorSegundo))
            referencia.error =
                QStringLiteral("El audio de referencia está vacío o dura menos de un segundo: ") + Archivo;
        else if (*std::max_element(energia.begin(), energia.end()) < kReferenciaSilenciosa)
            referencia.error = QStringLiteral("El audio de referencia está en silencio: ") + Archivo;
    }
    return referencias_.emplace(clave, std::move(referencia)).first->second;
}

const std::vector<double> &VerificadorAire::AcuerdoCon(const Referencia &Version, const Referencia &Otra)
{
    const auto clave = std::make_pair(Version.clave, Otra.clave);
    auto encontrado = acuerdos_.find(clave);
    if (encontrado != acuerdos_.end())
        return encontrado->second;
    std::vector<std::pair<int, int>> segundos;
    const int n = Version.huella.cuadros;
    for (int desde = 0; desde < n; desde += int(HuellaAudio::kCuadrosPorSegundo)) {
        const int hasta = std::min(n, desde + int(HuellaAudio::kCuadrosPorSegundo));
        if (hasta - desde < HuellaAudio::kCuadrosPorSegundo / 2 && desde > 0)
            break;  // a short tail goes with the second before it, as the check judges it
        segundos.emplace_back(desde, hasta);
    }
    return acuerdos_.emplace(clave, MejorAcuerdoDePartes(Version.huella, Otra.huella, segundos)).first->second;
}

IndiceGrabaciones &VerificadorAire::Grabaciones(const QString &RutaGrabaciones)
{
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
        resultado.mensaje = notas.join(QStringLiteral("; "));
        return resultado;
    }
    const qint64 duracionMs = Solicitud.duracionMs > 0 ? Solicitud.duracionMs : qint64(masLarga * 1000);
    const qint64 ventanaMs = qint64(Solicitud.ventanaSegundos) * 1000;
    const qint64 tramoMs = duracionMs + 2 * ventanaMs;
    if (masLarga * 1000 > tramoMs) {
        resultado.mensaje = QStringLiteral(
                                "El audio de referencia (%1 s) dura más que la ventana revisada (%2 s): "
                                "amplíe la ventana")
                                .arg(masLarga, 0, 'f', 1)
                                .arg(tramoMs / 1000.0, 0, 'f', 1);
        return resultado;
    }

    const QDateTime desde = Solicitud.momento.addMSecs(-ventanaMs);
    const VentanaGrabacion ventana = LeeVentanaGrabacion(Grabaciones(Solicitud.rutaGrabaciones), decodificadas_, desde,
                                                         Solicitud.momento.addMSecs(duracionMs + ventanaMs));
    notas += ventana.errores;
    resultado.mensaje = notas.join(QStringLiteral("; "));
    if (ventana.cubiertoEntre(ventanaMs, ventanaMs + duracionMs) == 0) {
        resultado.estado = EstadoAire::NoRecording;
        return resultado;
    }

    // Each version is looked for; the one heard best names the result.
    const HuellaAudio tramo = CalculaHuella(ventana.muestras);
    std::optional<ResultadoVerificacion> mejor;
    bool mejorEsperada = false;
    double mejorOidos = 0;
    for (const auto &[version, referencia] : candidatas) {
        const Coincidencia oida = BuscaCoincidencia(referencia->huella, tramo);
        std::vector<const std::vector<double> *> acuerdos;
        for (const auto &[otraVersion, otra] : candidatas)
            if (otra != referencia)
                acuerdos.push_back(&AcuerdoCon(*referencia, *otra));
        ResultadoVerificacion juicio = Juzga(oida, SegundosDecisivos(oida, acuerdos), Solicitud.ventanaSegundos);
        juicio.version = version->nombre;
        const double oidos = double(std::count(oida.oidos.begin(), oida.oidos.end(), true));
        if (!mejor || MejorQue(juicio, version->esperada, oidos, *mejor, mejorEsperada, mejorOidos)) {
            mejor = juicio;
            mejorEsperada = version->esperada;
            mejorOidos = oidos;
        }
    }
    if (!mejorEsperada && mejor->estado != EstadoAire::NotFound)
        mejor->estado = EstadoAire::WrongVersion;
    mejor->mensaje = resultado.mensaje;
    if (mejor->estado == EstadoAire::NotFound)
        mejor->version.clear();
    return *mejor;
}

/*
 * Builds one continuous block of samples from separate recordings. The window starts as silence of
 * its full length and is cut at clock hours; each hour's recordings are looked up in the index,
 * read through the cache and copied over the silence. The covered spans noted on the way tell
 * recorded silence from absent audio, and also set where a second recording of the same hour takes
 * over.
 */
#include "verify/VentanaGrabacion.h"

#include "verify/AudioAnalisis.h"
#include "verify/CacheGrabaciones.h"

#include <algorithm>
#include <cmath>

namespace {

// The next full hour after a moment.
QDateTime SiguienteHora(const QDateTime &momento)
{
    // 14:37:20 gives 15:00, and 15:00 exactly gives 16:00. The result is later than the input,
    // which keeps the window's loop moving forward.
    const QDateTime hora(momento.date(), QTime(momento.time().hour(), 0), momento.timeSpec());
    return hora.addSecs(3600);
}

// Copies the part [desde, hasta) of one recording into the window.
void CopiaDeGrabacion(VentanaGrabacion &ventana, CacheGrabaciones &cache, const QString &archivo,
                      const QDateTime &inicioArchivo, const QDateTime &desde, const QDateTime &hasta)
{
    std::vector<float> muestras;
    QString error;
    const double desdeArchivo = inicioArchivo.msecsTo(desde) / 1000.0;
    const double hastaArchivo = inicioArchivo.msecsTo(hasta) / 1000.0;
    const bool leido = cache.Lee(archivo, desdeArchivo, hastaArchivo, muestras, error);
    // A note can come with a successful read too, when part of the audio is missing, so it is kept
    // before the result is tested.
    if (!error.isEmpty() && !ventana.errores.contains(error))
        ventana.errores << error;
    if (!leido)
        return;
    if (!ventana.archivos.contains(archivo))
        ventana.archivos << archivo;
    // Eight samples per millisecond: a part starting 1500 ms into the window goes to sample 12000.
    const qint64 primera = std::llround(ventana.desde.msecsTo(desde) * (kTasaAnalisis / 1000.0));
    // Both ends are rounded separately, so the copy is clipped to the window's end.
    const qint64 cabe = std::min<qint64>(qint64(muestras.size()), qint64(ventana.muestras.size()) - primera);
    if (primera < 0 || cabe <= 0)
        return;
    std::copy(muestras.begin(), muestras.begin() + cabe, ventana.muestras.begin() + primera);
    const qint64 desdeMs = ventana.desde.msecsTo(desde);
    // The span follows the samples copied, not those asked for, so a short read covers only what
    // it gave.
    ventana.cubiertos.emplace_back(desdeMs, desdeMs + cabe * 1000 / kTasaAnalisis);
}

// Reads the part of the window inside one clock hour: the recording holding its start and, when that one
// stops early or none holds the start, the last recording that began within the hour.
void LeeHora(VentanaGrabacion &ventana, IndiceGrabaciones &grabaciones, CacheGrabaciones &cache, const QDateTime &desde,
             const QDateTime &hasta)
{
    QDateTime cubiertoHasta = desde;
    // `hasta` is exclusive: asking for that very moment could find the next hour's recording,
    // hence the millisecond less.
    for (const QDateTime &momento : {desde, hasta.addMSecs(-1)}) {
        QString archivo;
        QDateTime inicio;
        int cuenta = 0;
        grabaciones.FindRecordingFile(momento, archivo, inicio, cuenta);
        if (archivo.isEmpty() || ventana.archivos.contains(archivo))
            continue;
        // Goes on where the first recording stopped, or where this one begins if that is later;
        // the time between stays silent and uncovered.
        const QDateTime copiaDesde = std::max(cubiertoHasta, inicio);
        if (copiaDesde >= hasta)
            continue;
        const size_t antes = ventana.cubiertos.size();
        CopiaDeGrabacion(ventana, cache, archivo, inicio, copiaDesde, hasta);
        if (ventana.cubiertos.size() > antes)
            cubiertoHasta = ventana.desde.addMSecs(ventana.cubiertos.back().second);
        if (cubiertoHasta >= hasta)
            break;
    }
}

}  // namespace

qint64 VentanaGrabacion::cubiertoEntre(qint64 DesdeMs, qint64 HastaMs) const
{
    qint64 total = 0;
    // A span 0..5000 against 4000..9000 adds 1000; one wholly outside would come out negative and
    // adds 0.
    for (const auto &[a, b] : cubiertos)
        total += std::max<qint64>(0, std::min(b, HastaMs) - std::max(a, DesdeMs));
    return total;
}

VentanaGrabacion LeeVentanaGrabacion(IndiceGrabaciones &Grabaciones, CacheGrabaciones &Cache, const QDateTime &Desde,
                                     const QDateTime &Hasta)
{
    VentanaGrabacion ventana;
    ventana.desde = Desde;
    // Multiplied before dividing, so 1500 ms gives 12000 samples. A reversed range gives an empty
    // window and the loop below does not run.
    ventana.muestras.assign(size_t(std::max<qint64>(0, Desde.msecsTo(Hasta)) * kTasaAnalisis / 1000), 0.0f);
    for (QDateTime tramo = Desde; tramo < Hasta;) {
        const QDateTime finTramo = std::min(SiguienteHora(tramo), Hasta);
        LeeHora(ventana, Grabaciones, Cache, tramo, finTramo);
        tramo = finTramo;
    }
    return ventana;
}

/*
 * Serves stretches of decoded recordings from memory and decodes only the gaps. A request walks
 * the parts already held for its recording, lists the missing ranges, decodes them, joins each to
 * its neighbours, and then copies the samples out of the part that holds the start. The map of
 * recordings and the recency list change together, so a key is in both or in neither. Old
 * recordings are released last, once the answer has been copied.
 */
#include "verify/CacheGrabaciones.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

// A part that decodes a few samples short of what was asked (the resampler's rounding) is padded, so that
// neighbouring parts join.
constexpr long long kRedondeo = 16;

}  // namespace

// The range must not overlap a part already held, since the parts are kept apart and `emplace`
// ignores a start that is already a key. `Lee` ensures this by passing gaps only.
void CacheGrabaciones::Decodifica(const QString &Archivo, Grabacion &Datos, long long Desde, long long Hasta)
{
    std::vector<float> muestras;
    double largo = 0;
    QString aviso;
    const bool leido = DecodificaParaAnalisis(Archivo, double(Desde) / kTasaAnalisis, double(Hasta) / kTasaAnalisis,
                                              muestras, largo, aviso, true);
    // Counted before trimming or padding, so this total measures the decoder's output, while
    // `guardadas_` below counts what stays in memory.
    decodificadas_ += (long long)(muestras.size());
    if (!leido) {
        Datos.error = aviso;
        return;
    }
    const long long largoMuestras = std::llround(largo * kTasaAnalisis);
    // The readable length can only shrink once known: the shortest figure seen wins.
    Datos.legibles = Datos.legibles < 0 ? largoMuestras : std::min(Datos.legibles, largoMuestras);
    if (!aviso.isEmpty()) {
        Datos.aviso = aviso;
        // With a notice, reading ended where these samples end: 4000 samples obtained from
        // position 80000 put the limit at 84000 or lower.
        Datos.legibles = std::min(Datos.legibles, Desde + (long long)muestras.size());
    }
    Datos.finVisto = Datos.finVisto || Hasta >= Datos.legibles;
    const long long quiere = std::min(Hasta, Datos.legibles) - Desde;
    if (quiere <= 0 || muestras.empty())
        return;
    // Asked for 8000 samples and given 7990, the last one is repeated 10 times. A larger shortage
    // stays a gap, because padding it would pass off missing audio as read.
    if ((long long)muestras.size() < quiere && quiere - (long long)muestras.size() <= kRedondeo)
        muestras.resize(size_t(quiere), muestras.back());
    if ((long long)muestras.size() > quiere)
        muestras.resize(size_t(quiere));
    // Added before joining, as the neighbours' samples were counted when they were decoded.
    guardadas_ += (long long)(muestras.size());

    // Joined to the part that ends where it starts, and to the one that starts where it ends.
    auto siguiente = Datos.partes.lower_bound(Desde);
    // The later neighbour is absorbed first. `erase` returns the part after it, so `std::prev`
    // below still finds the part before `Desde`, and a range that fills a gap exactly leaves a
    // single part.
    if (siguiente != Datos.partes.end() && siguiente->first == Desde + (long long)muestras.size()) {
        muestras.insert(muestras.end(), siguiente->second.begin(), siguiente->second.end());
        siguiente = Datos.partes.erase(siguiente);
    }
    if (siguiente != Datos.partes.begin()) {
        auto anterior = std::prev(siguiente);
        if (anterior->first + (long long)anterior->second.size() == Desde) {
            anterior->second.insert(anterior->second.end(), muestras.begin(), muestras.end());
            return;
        }
    }
    Datos.partes.emplace(Desde, std::move(muestras));
}

void CacheGrabaciones::LiberaViejas(const QString &Actual)
{
    // The recording in use is kept even when it alone exceeds the limit, so the loop stops on
    // reaching it.
    while (guardadas_ > kMuestrasMaximas && !usadas_.empty() && usadas_.back() != Actual) {
        const auto vieja = grabaciones_.find(usadas_.back());
        for (const auto &[inicio, muestras] : vieja->second.partes)
            guardadas_ -= (long long)(muestras.size());
        grabaciones_.erase(vieja);
        usadas_.pop_back();
    }
}

bool CacheGrabaciones::Lee(const QString &Archivo, double Desde, double Hasta, std::vector<float> &Muestras,
                           QString &Aviso)
{
    Muestras.clear();
    Aviso.clear();
    const QFileInfo info(Archivo);
    // Size and modification time are in the key, so a recording that is still growing is decoded
    // afresh under a new key and its old entry ages out of the list.
    const QString clave = info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|')
                          + QString::number(info.lastModified().toMSecsSinceEpoch());
    usadas_.remove(clave);
    usadas_.push_front(clave);
    Grabacion &datos = grabaciones_[clave];
    const long long desde = std::max(0LL, std::llround(Desde * kTasaAnalisis));
    const long long hasta = std::llround(Hasta * kTasaAnalisis);

    // What no earlier call decoded, in order.
    std::vector<std::pair<long long, long long>> faltan;
    // Asked for 0..100 with parts 20..40 and 60..80 held, the walk lists 0..20, 40..60 and
    // 80..100. Decoding waits until the walk is over, because it inserts and erases parts of the
    // map being walked.
    long long cursor = desde;
    for (const auto &[inicio, muestras] : datos.partes) {
        const long long fin = inicio + (long long)muestras.size();
        if (fin <= cursor)
            continue;
        if (inicio >= hasta)
            break;
        if (inicio > cursor)
            faltan.emplace_back(cursor, inicio);
        cursor = std::max(cursor, fin);
    }
    if (cursor < hasta)
        faltan.emplace_back(cursor, hasta);
    for (const auto &[a, b] : faltan) {
        if (!datos.error.isEmpty() || (datos.finVisto && a >= datos.legibles))
            break;
        Decodifica(Archivo, datos, a, b);
    }
    // A recording that gave nothing is forgotten, so a later call tries it again. The reason is
    // copied first, since `datos` dies with its entry.
    if (!datos.error.isEmpty() && datos.partes.empty()) {
        Aviso = datos.error;
        grabaciones_.erase(clave);
        usadas_.remove(clave);
        return false;
    }

    // The samples from Desde on, as far as they run without a gap.
    const auto parte = datos.partes.upper_bound(desde);
    // The part before the first one starting after `desde` is the only one that can hold it.
    if (parte != datos.partes.begin()) {
        const auto &[inicio, muestras] = *std::prev(parte);
        const long long fin = std::min(hasta, inicio + (long long)muestras.size());
        if (fin > desde)
            Muestras.assign(muestras.begin() + (desde - inicio), muestras.begin() + (fin - inicio));
    }
    const long long leidas = desde + (long long)Muestras.size();
    if (leidas < hasta && !datos.error.isEmpty())
        Aviso = datos.error;
    else if (leidas < hasta && datos.legibles >= 0 && leidas >= datos.legibles)
        Aviso = datos.aviso;
    LiberaViejas(clave);
    return true;
}

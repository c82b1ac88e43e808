/*
 * Turns a span of an audio file into mono floats at kTasaAnalisis. AudioDecoder yields 16-bit
 * frames, a libswresample context converts them block by block, and the results pile up in the
 * caller's vector. The order is fixed: open, clip the span to the decoded length, seek, convert,
 * then drain the resampler. Error is not cleared on entry, so a caller that reads it after a true
 * result must pass it in empty.
 */
#include "verify/AudioAnalisis.h"

#include "platform/AudioDecoder.h"
#include "platform/AudioEngine.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// swr_free nulls the pointer it is given; here that is only the parameter, since the unique_ptr
// drops its own.
struct LiberaResampler {
    void operator()(SwrContext *contexto) const { swr_free(&contexto); }
};
using Resampler = std::unique_ptr<SwrContext, LiberaResampler>;

// Both sides are mono, so the input must be a single channel of 16-bit samples. Null means that
// the context could not be allocated or initialised.
Resampler CreaResampler(int tasaOrigen)
{
    SwrContext *contexto = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&contexto, &mono, AV_SAMPLE_FMT_FLT, kTasaAnalisis, &mono, AV_SAMPLE_FMT_S16, tasaOrigen, 0,
                            nullptr)
        < 0)
        return nullptr;
    // Owned from here on, so a failing swr_init below still frees the context.
    Resampler resampler(contexto);
    // A short filter is enough for analysis, and it keeps the conversion a small share of the decoding.
    av_opt_set_int(contexto, "filter_size", 8, 0);
    av_opt_set_int(contexto, "phase_shift", 6, 0);
    // The filter is built here from the options, which is why they are set beforehand.
    if (swr_init(contexto) < 0)
        return nullptr;
    return resampler;
}

}  // namespace

bool DecodificaParaAnalisis(const QString &Archivo, double Desde, double Hasta, std::vector<float> &Muestras,
                            double &LargoSegundos, QString &Error, bool ParteBuena)
{
    Muestras.clear();
    LargoSegundos = 0;
    if (!QFileInfo(Archivo).isFile()) {
        Error = QStringLiteral("No se puede leer el archivo %1").arg(Archivo);
        return false;
    }
    AudioDecoder decoder;
    int codigo = 0;
    if (!decoder.open(Archivo, true, false, codigo, ParteBuena)) {
        Error =
            QStringLiteral("No se puede decodificar el archivo %1 (%2)").arg(Archivo, AudioEngine::ErrorName(codigo));
        return false;
    }
    const int tasa = decoder.sampleRate();
    LargoSegundos = double(decoder.lengthFrames()) / tasa;
    // Seconds become frames by rounding: 1.5 s at 44100 Hz is frame 66150. A negative start is
    // clamped to 0.
    const int64_t primero = std::max<int64_t>(0, int64_t(std::llround(Desde * tasa)));
    const int64_t pedido = Hasta < 0 ? decoder.lengthFrames() : int64_t(std::llround(Hasta * tasa));
    const int64_t ultimo = std::min<int64_t>(decoder.lengthFrames(), pedido);
    if (decoder.missingFrames() > 0 && pedido > decoder.lengthFrames())
        Error = QStringLiteral("La grabación %1 está incompleta: falta desde el segundo %2 (%3 s)")
                    .arg(Archivo)
                    .arg(LargoSegundos, 0, 'f', 1)
                    .arg(double(decoder.missingFrames()) / tasa, 0, 'f', 1);
    // An empty span is no error: the result is true without samples, and LargoSegundos is already
    // set.
    if (primero >= ultimo)
        return true;
    if (primero > 0 && !decoder.seek(primero)) {
        Error = QStringLiteral("No se puede llegar al segundo %1 del archivo %2").arg(Desde).arg(Archivo);
        return false;
    }
    Resampler resampler = CreaResampler(tasa);
    if (!resampler) {
        Error = QStringLiteral("No se puede convertir el audio de %1 a %2 Hz").arg(tasa).arg(kTasaAnalisis);
        return false;
    }
    constexpr int64_t kBloque = 8192;
    std::vector<int16_t> entrada(kBloque);
    // Sized once for the largest block: 8192 frames at 44100 Hz become about 1486 samples, and the
    // extra 64 leave room for what the filter holds back between calls.
    std::vector<float> salida(size_t(swr_get_out_samples(resampler.get(), int(kBloque))) + 64);
    Muestras.reserve(size_t(double(ultimo - primero) * kTasaAnalisis / tasa) + 64);
    int64_t faltan = ultimo - primero;
    while (faltan > 0) {
        const int64_t leidos = decoder.read(entrada.data(), std::min(kBloque, faltan));
        if (leidos < 0) {
            const double dano = double(decoder.positionFrames()) / tasa;
            Error = QStringLiteral("El audio del archivo %1 está dañado desde el segundo %2")
                        .arg(Archivo)
                        .arg(dano, 0, 'f', 1);
            if (!ParteBuena)
                return false;
            // Leaves the loop without returning, so the samples before the damage are kept and the
            // resampler is still drained.
            break;
        }
        if (leidos == 0)
            break;
        faltan -= leidos;
        const uint8_t *origen = reinterpret_cast<const uint8_t *>(entrada.data());
        uint8_t *destino = reinterpret_cast<uint8_t *>(salida.data());
        const int hechos = swr_convert(resampler.get(), &destino, int(salida.size()), &origen, int(leidos));
        if (hechos > 0)
            Muestras.insert(Muestras.end(), salida.begin(), salida.begin() + hechos);
    }
    // A null input makes swr_convert hand over the samples still held in its filter; without this
    // call the end of the span would be lost.
    uint8_t *destino = reinterpret_cast<uint8_t *>(salida.data());
    const int resto = swr_convert(resampler.get(), &destino, int(salida.size()), nullptr, 0);
    if (resto > 0)
        Muestras.insert(Muestras.end(), salida.begin(), salida.begin() + resto);
    return true;
}

/*
 * Measures a recording's length and its silent stretches by decoding its audio with FFmpeg.
 * Packets go to the codec, decoded frames are cut into blocks of about 10 ms, and each block's
 * peak goes to a detector that joins quiet blocks into runs. Opening must succeed before decoding,
 * as it sets the sample rate, the block size and the detector. Nothing here throws for an
 * unreadable file: the first reason is kept in the result, beside whatever was measured until
 * then.
 */
#include "recordings/AnalisisGrabacion.h"

#include "core/Settings.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace {

// Blocks of 10 ms: fine enough to place a stretch well within half a second, coarse enough to cost
// nothing beside the decoding.
constexpr int kBloquesPorSegundo = 100;

QString TextoFfmpeg(int Codigo)
{
    char texto[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(Codigo, texto, sizeof texto);
    return QString::fromUtf8(texto);
}

struct CierraFormato {
    // FFmpeg's free functions take the address of the pointer in order to clear it; here they
    // clear only this local copy.
    void operator()(AVFormatContext *f) const { avformat_close_input(&f); }
};
struct LiberaCodec {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct LiberaPaquete {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct LiberaCuadro {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};

// The runs of quiet blocks, fed one peak per block in order.
class DetectorSilencio {
public:
    // Turns decibels into a fraction of full scale and seconds into samples: -40 dB gives 0.01,
    // and 5 s at 48000 Hz gives 240000.
    DetectorSilencio(const ParametrosSilencio &Parametros, int SampleRate)
        : umbral_(float(std::pow(10.0, Parametros.umbralDb / 20.0))),
          minimo_(int64_t(std::llround(Parametros.minimoSegundos * SampleRate))),
          sampleRate_(SampleRate)
    {}

    void Bloque(float Pico, int64_t Muestras)
    {
        // Strictly below: a peak equal to the threshold counts as sound.
        if (Pico < umbral_) {
            if (inicio_ < 0)
                inicio_ = posicion_;
        } else {
            Cierra();
        }
        // Advanced last, because a run opens or closes at the first sample of the block being
        // judged.
        posicion_ += Muestras;
    }

    // Ends the recording: a run still open touches its end and is kept whatever its length.
    QList<TramoSilencio> Termina()
    {
        if (inicio_ >= 0)
            Agrega(inicio_, posicion_);
        inicio_ = -1;
        return tramos_;
    }

private:
    void Cierra()
    {
        // A run that starts the recording is kept whatever its length; one in the middle must
        // reach the minimum.
        if (inicio_ >= 0 && (inicio_ == 0 || posicion_ - inicio_ >= minimo_))
            Agrega(inicio_, posicion_);
        inicio_ = -1;
    }
    void Agrega(int64_t Desde, int64_t Hasta)
    {
        // Samples become a start and a length in seconds: 96000 to 336000 at 48000 Hz gives 2 and
        // 5.
        tramos_.append({double(Desde) / sampleRate_, double(Hasta - Desde) / sampleRate_});
    }

    float umbral_;
    int64_t minimo_;
    int sampleRate_;
    int64_t posicion_ = 0;  // samples seen
    int64_t inicio_ = -1;   // first sample of the open run, -1 when none
    QList<TramoSilencio> tramos_;
};

// Largest absolute sample of channel Canal between two sample indexes of a decoded frame, in full scale.
float PicoDeCanal(const AVFrame &Cuadro, int Canal, int Desde, int Hasta)
{
    const auto formato = AVSampleFormat(Cuadro.format);
    const bool planar = av_sample_fmt_is_planar(formato);
    const int canales = Cuadro.ch_layout.nb_channels;
    // Planar audio has one buffer per channel; packed audio interleaves the channels in a single
    // buffer. For channel 1 of packed stereo the samples read are 1, 3, 5 and so on.
    const int paso = planar ? 1 : canales;
    const uint8_t *datos = Cuadro.extended_data[planar ? Canal : 0];
    const int primero = planar ? 0 : Canal;
    float pico = 0;
    const auto recorre = [&](auto *muestras, float escala) {
        for (int i = Desde; i < Hasta; ++i)
            pico = std::max(pico, std::fabs(float(muestras[primero + i * paso]) * escala));
    };
    switch (av_get_packed_sample_fmt(formato)) {
    case AV_SAMPLE_FMT_FLT:
        if (paso == 1) {
            // The common case (AAC, MP3 decode to planar float): a plain loop the compiler vectorises.
            const float *m = reinterpret_cast<const float *>(datos);
            // Keeps the highest and lowest sample instead of taking absolute values: 0.2 and -0.5
            // give 0.5.
            float alto = 0, bajo = 0;
            for (int i = Desde; i < Hasta; ++i) {
                alto = std::max(alto, m[i]);
                bajo = std::min(bajo, m[i]);
            }
            return std::max(alto, -bajo);
        }
        recorre(reinterpret_cast<const float *>(datos), 1.0f);
        break;
    case AV_SAMPLE_FMT_DBL: recorre(reinterpret_cast<const double *>(datos), 1.0f); break;
    // Scaled by the size of the most negative value, so -32768 gives exactly 1.
    case AV_SAMPLE_FMT_S16: recorre(reinterpret_cast<const int16_t *>(datos), 1.0f / 32768); break;
    case AV_SAMPLE_FMT_S32: recorre(reinterpret_cast<const int32_t *>(datos), 1.0f / 2147483648.0f); break;
    // Unsigned samples rest at 128, not 0, so they need their own loop: 0 gives 1, and 128 gives
    // 0.
    case AV_SAMPLE_FMT_U8:
        for (int i = Desde; i < Hasta; ++i)
            pico = std::max(pico, std::fabs((float(datos[primero + i * paso]) - 128) / 128));
        break;
    default: break;
    }
    return pico;
}

// Serves a single file, since the counters and the result are never reset. It keeps references to
// the parameters and the cancel flag, so both must outlive it.
class Analizador {
public:
    Analizador(const ParametrosSilencio &Parametros, const std::atomic<bool> &Cancelado)
        : parametros_(Parametros),
          cancelado_(Cancelado)
    {}

    AnalisisGrabacion Analiza(const QString &Archivo)
    {
        if (Abre(Archivo))
            Decodifica();
        // Reached after a failure or a cancellation too, so the result covers the part decoded.
        // The rate is still 0 when opening failed early, hence the test.
        resultado_.segundos = sampleRate_ > 0 ? double(muestras_) / sampleRate_ : 0;
        // Without a detector the file never opened fully and there are no runs to close. After an
        // interruption, a run still open ends at the last block measured.
        if (detector_)
            resultado_.silencios = detector_->Termina();
        return resultado_;
    }

private:
    bool Falla(const QString &Motivo)
    {
        // Only the first reason is kept, as later errors are often its consequences. The false
        // returned lets Abre fail in one statement.
        if (resultado_.error.isEmpty())
            resultado_.error = Motivo;
        return false;
    }

    bool Abre(const QString &Archivo)
    {
        // FFmpeg can take the text before a colon in a relative name as a protocol; an absolute
        // path avoids that.
        const QByteArray ruta = QFileInfo(Archivo).absoluteFilePath().toUtf8();
        AVFormatContext *formato = nullptr;
        if (const int abierto = avformat_open_input(&formato, ruta.constData(), nullptr, nullptr); abierto < 0)
            return Falla(QStringLiteral("No se puede abrir: ") + TextoFfmpeg(abierto));
        // Owned only from here: on failure avformat_open_input has already freed the context
        // itself.
        formato_.reset(formato);
        if (const int info = avformat_find_stream_info(formato_.get(), nullptr); info < 0)
            return Falla(QStringLiteral("No se reconoce su formato: ") + TextoFfmpeg(info));
        const AVCodec *decodificador = nullptr;
        flujo_ = av_find_best_stream(formato_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decodificador, 0);
        if (flujo_ < 0)
            return Falla(flujo_ == AVERROR_DECODER_NOT_FOUND ? QStringLiteral("No hay decodificador para su audio")
                                                             : QStringLiteral("No contiene audio"));
        // The demuxer may drop the packets of the other streams, such as video or cover art, which
        // saves reading them.
        for (unsigned i = 0; i < formato_->nb_streams; ++i)
            formato_->streams[i]->discard = int(i) == flujo_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        AVStream *flujo = formato_->streams[flujo_];
        // An index that points past the end of the file: the recording was cut off while being written.
        const int entradas = avformat_index_get_entries_count(flujo);
        const int64_t bytes = formato_->pb ? avio_size(formato_->pb) : -1;
        // Skipped when the format has no index or the size is unknown. Example: a last entry at
        // 900000 of 4000 bytes ends at 904000, so a file of 902000 bytes is truncated.
        if (entradas > 0 && bytes > 0) {
            const AVIndexEntry *ultima = avformat_index_get_entry(flujo, entradas - 1);
            if (ultima && ultima->pos + ultima->size > bytes)
                return Falla(QStringLiteral("Está truncado: su índice señala datos más allá del final del archivo"));
        }
        codec_.reset(avcodec_alloc_context3(decodificador));
        if (!codec_ || avcodec_parameters_to_context(codec_.get(), flujo->codecpar) < 0)
            return Falla(QStringLiteral("Sin memoria para decodificarlo"));
        // The decoder needs the stream's time base to interpret the packets' timestamps.
        codec_->pkt_timebase = flujo->time_base;
        if (const int abierto = avcodec_open2(codec_.get(), decodificador, nullptr); abierto < 0)
            return Falla(QStringLiteral("No se puede decodificar su audio: ") + TextoFfmpeg(abierto));
        if (codec_->sample_rate <= 0)
            return Falla(QStringLiteral("Su audio no declara frecuencia de muestreo"));
        sampleRate_ = codec_->sample_rate;
        // 44100 Hz gives 441 samples. The minimum of 1 matters below 100 Hz, where a block of 0
        // would keep Mide from advancing.
        bloque_ = std::max(1, sampleRate_ / kBloquesPorSegundo);
        detector_.emplace(parametros_, sampleRate_);
        return true;
    }

    void Decodifica()
    {
        const std::unique_ptr<AVPacket, LiberaPaquete> paquete(av_packet_alloc());
        const std::unique_ptr<AVFrame, LiberaCuadro> cuadro(av_frame_alloc());
        if (!paquete || !cuadro) {
            Falla(QStringLiteral("Sin memoria para decodificarlo"));
            return;
        }
        for (;;) {
            // Checked once per pass of the loop. Relaxed order is enough because the flag guards
            // no other data.
            if (cancelado_.load(std::memory_order_relaxed)) {
                resultado_.cancelado = true;
                return;
            }
            const int leido = av_read_frame(formato_.get(), paquete.get());
            if (leido == AVERROR_EOF)
                break;
            // Reading stops, but the frames still held by the decoder are measured below.
            if (leido < 0) {
                Falla(QStringLiteral("Se interrumpe a los %1 s: %2").arg(Segundos()).arg(TextoFfmpeg(leido)));
                break;
            }
            if (paquete->stream_index == flujo_) {
                const int enviado = avcodec_send_packet(codec_.get(), paquete.get());
                // A damaged packet is noted and decoding goes on with the next, so the length and
                // the silences still cover the rest.
                if (enviado < 0)
                    Falla(QStringLiteral("Datos dañados a los %1 s: %2").arg(Segundos()).arg(TextoFfmpeg(enviado)));
                // Draining after each packet leaves the decoder room to accept the next one.
                Recibe(cuadro.get());
            }
            av_packet_unref(paquete.get());
        }
        // A null packet marks the end of the input and makes the decoder hand over the frames it
        // was holding back.
        avcodec_send_packet(codec_.get(), nullptr);
        Recibe(cuadro.get());
        // The last block is usually shorter than the others; without this its samples would be
        // missing from the final run.
        if (enBloque_ > 0)
            detector_->Bloque(picoBloque_, enBloque_);
    }

    QString Segundos() const { return QString::number(double(muestras_) / sampleRate_, 'f', 1); }

    void Recibe(AVFrame *Cuadro)
    {
        // One packet may yield no frame or several. A negative code ends the loop, typically
        // because the decoder wants more input or is fully drained.
        while (avcodec_receive_frame(codec_.get(), Cuadro) >= 0) {
            Mide(*Cuadro);
            // nb_samples counts per channel, so stereo does not double the length.
            muestras_ += Cuadro->nb_samples;
            av_frame_unref(Cuadro);
        }
    }

    // Carries the blocks across frames: a block ends every bloque_ samples of the recording.
    void Mide(const AVFrame &Cuadro)
    {
        const int canales = Cuadro.ch_layout.nb_channels;
        int i = 0;
        while (i < Cuadro.nb_samples) {
            // Stops at the end of the frame or of the block, whichever is nearer. With blocks of
            // 480, a frame of 1024 is cut into 480, 480 and 64, and the next frame first supplies
            // the missing 416.
            const int hasta = std::min(Cuadro.nb_samples, i + int(bloque_ - enBloque_));
            // The block's peak is the loudest of all channels, so it is quiet only when every
            // channel is.
            for (int c = 0; c < canales; ++c)
                picoBloque_ = std::max(picoBloque_, PicoDeCanal(Cuadro, c, i, hasta));
            enBloque_ += hasta - i;
            i = hasta;
            if (enBloque_ == bloque_) {
                detector_->Bloque(picoBloque_, enBloque_);
                enBloque_ = 0;
                picoBloque_ = 0;
            }
        }
    }

    const ParametrosSilencio &parametros_;
    const std::atomic<bool> &cancelado_;
    std::unique_ptr<AVFormatContext, CierraFormato> formato_;
    std::unique_ptr<AVCodecContext, LiberaCodec> codec_;
    int flujo_ = -1;
    int sampleRate_ = 0;
    int64_t bloque_ = 1;
    int64_t enBloque_ = 0;  // samples of the current block seen
    float picoBloque_ = 0;
    int64_t muestras_ = 0;
    // Empty until Abre knows the sample rate, which the detector needs to be built.
    std::optional<DetectorSilencio> detector_;
    AnalisisGrabacion resultado_;
};

}  // namespace

ParametrosSilencio ParametrosSilencio::DeAjustes()
{
    return {double(Settings::silenceThresholdDb()), double(Settings::silenceMinimumSeconds())};
}

AnalisisGrabacion AnalizaGrabacion(const QString &Archivo, const ParametrosSilencio &Parametros,
                                   const std::atomic<bool> &Cancelado)
{
    // Why a file cannot be read is told in the result; FFmpeg's own chatter stays out of the output.
    static const bool sinMensajes = (av_log_set_level(AV_LOG_FATAL), true);
    // The level is set once, on the first analysis, and holds for all use of FFmpeg in the
    // process.
    Q_UNUSED(sinMensajes);
    return Analizador(Parametros, Cancelado).Analiza(Archivo);
}

// Chooses the airing check's method by measurement: runs the program's own matcher (cross-correlation of
// log-spectrogram envelopes, src/verify) and a matcher over Debian's libchromaprint raw fingerprints on
// the same test set, and prints the goal figures of each and the time per spot.
//
//   bench_verify_methods [SET_FOLDER [CASES [SPOT_SECONDS]]]
//
// The set is built when its folder holds no manifest (default: the temporary folder, 64 cases of 30 s; a
// quick run builds 2 cases of 20 s in a folder of its own).

#include "QuickBench.h"
#include "TestSet.h"

#include "verify/AudioAnalisis.h"
#include "verify/CacheGrabaciones.h"
#include "verify/VentanaGrabacion.h"
#include "verify/VerificaAire.h"

#include <chromaprint.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

struct Huella32 {
    std::vector<uint32_t> items;
    double segundosPorItem = 0;
};

// Raw chromaprint fingerprint of audio at the analysis rate.
Huella32 Chromaprint(const std::vector<float> &muestras)
{
    std::unique_ptr<ChromaprintContext, void (*)(ChromaprintContext *)> ctx(
        chromaprint_new(CHROMAPRINT_ALGORITHM_DEFAULT), chromaprint_free);
    std::vector<int16_t> enteros(muestras.size());
    for (size_t i = 0; i < muestras.size(); ++i)
        enteros[i] = int16_t(std::clamp(muestras[i] * 32767.0f, -32768.0f, 32767.0f));
    chromaprint_start(ctx.get(), kTasaAnalisis, 1);
    chromaprint_feed(ctx.get(), enteros.data(), int(enteros.size()));
    chromaprint_finish(ctx.get());
    uint32_t *items = nullptr;
    int cuantos = 0;
    Huella32 huella;
    if (chromaprint_get_raw_fingerprint(ctx.get(), &items, &cuantos) && items) {
        huella.items.assign(items, items + cuantos);
        chromaprint_dealloc(items);
    }
    huella.segundosPorItem = chromaprint_get_item_duration_ms(ctx.get()) / 1000.0;
    return huella;
}

// The same decisions as the program's check, over chromaprint items: best offset by bit error rate,
// one-second blocks heard when their bit error rate is low.
ResultadoVerificacion VerificaConChromaprint(const TestSet::Case &c, IndiceGrabaciones &grabaciones,
                                             int ventanaSegundos)
{
    ResultadoVerificacion resultado;
    std::vector<float> ref;
    double largo = 0;
    QString error;
    if (!DecodificaParaAnalisis(c.reference, 0, -1, ref, largo, error))
        return resultado;
    const qint64 duracionMs = qint64(c.duration * 1000);
    CacheGrabaciones cache;
    const VentanaGrabacion ventana = LeeVentanaGrabacion(grabaciones, cache, c.logged.addSecs(-ventanaSegundos),
                                                         c.logged.addMSecs(duracionMs + ventanaSegundos * 1000));
    if (ventana.cubiertoEntre(ventanaSegundos * 1000, ventanaSegundos * 1000 + duracionMs) == 0) {
        resultado.estado = EstadoAire::NoRecording;
        return resultado;
    }
    const Huella32 r = Chromaprint(ref), w = Chromaprint(ventana.muestras);
    const int n = int(r.items.size()), lags = int(w.items.size()) - n + 1;
    if (n == 0 || lags <= 0) {
        resultado.estado = EstadoAire::NotFound;
        return resultado;
    }
    int mejor = 0;
    double mejorBer = 1;
    for (int lag = 0; lag < lags; ++lag) {
        int bits = 0;
        for (int i = 0; i < n; ++i)
            bits += std::popcount(r.items[i] ^ w.items[i + lag]);
        const double ber = bits / (32.0 * n);
        if (ber < mejorBer) {
            mejorBer = ber;
            mejor = lag;
        }
    }
    const int porBloque = std::max(1, int(std::lround(1.0 / r.segundosPorItem)));
    int bloques = 0, oidos = 0, oidosAlInicio = 0;
    for (int desde = 0; desde + porBloque / 2 < n; desde += porBloque) {
        int bits = 0, cuenta = 0;
        for (int i = desde; i < std::min(n, desde + porBloque); ++i, ++cuenta)
            bits += std::popcount(r.items[i] ^ w.items[i + mejor]);
        const bool oido = bits / (32.0 * cuenta) <= 0.30;
        oidos += oido;
        if (bloques < 3)
            oidosAlInicio += oido;
        ++bloques;
    }
    resultado.cobertura = bloques ? double(oidos) / bloques : 0;
    resultado.confianza = std::max(0.0, 1 - 2 * mejorBer);
    if (resultado.cobertura >= VerificadorAire::kCoberturaVerificada)
        resultado.estado = EstadoAire::Verified;
    else if (oidosAlInicio >= 2 && oidos >= 2)
        resultado.estado = EstadoAire::Partial;
    else
        resultado.estado = EstadoAire::NotFound;
    if (resultado.estado != EstadoAire::NotFound)
        resultado.desplazamiento = mejor * r.segundosPorItem - ventanaSegundos;
    return resultado;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QTemporaryDir quickSet;  // where a quick run builds a small set of its own
    const QString folder =
        args.size() > 1
            ? args[1]
            : QuickBench::pick(QDir::tempPath() + QStringLiteral("/fidelos-verify-bench-set"), quickSet.path());
    const int cases = args.size() > 2 ? args[2].toInt() : QuickBench::pick(64, 2);
    const int spotSeconds = args.size() > 3 ? args[3].toInt() : QuickBench::pick(30, 20);
    if (!QFileInfo::exists(folder + QStringLiteral("/manifest.tsv"))) {
        std::printf("building the test set (%d cases) in %s\n", cases, qPrintable(folder));
        std::fflush(stdout);
        const QString error = TestSet::build(folder, cases, 7, spotSeconds);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    QString error;
    const QList<TestSet::Case> set = TestSet::read(folder, error);
    if (set.isEmpty()) {
        std::fprintf(stderr, "no test set: %s\n", qPrintable(error));
        return 1;
    }
    const QString raiz = TestSet::recordings(folder);

    TestSet::Figures propio, chromaprint;
    VerificadorAire verificador;
    IndiceGrabaciones grabaciones(raiz);  // the archive as one run of the chromaprint matcher sees it
    qint64 msPropio = 0, msChromaprint = 0;
    for (const TestSet::Case &c : set) {
        QElapsedTimer reloj;
        reloj.start();
        const ResultadoVerificacion a =
            verificador.Verifica({raiz, c.reference, c.logged, qint64(c.duration * 1000), 30});
        msPropio += reloj.restart();
        const ResultadoVerificacion b = VerificaConChromaprint(c, grabaciones, 30);
        msChromaprint += reloj.elapsed();
        propio.add(c, NombreEstado(a.estado), a.desplazamiento);
        chromaprint.add(c, NombreEstado(b.estado), b.desplazamiento);
        std::printf("%3d %-11s true %6.2f | own %-12s %7.3f cov %.2f score %.2f | chromaprint %-12s %7.3f cov %.2f\n",
                    c.id, qPrintable(c.kind), c.trueOffset, qPrintable(NombreEstado(a.estado)),
                    a.desplazamiento.value_or(NAN), a.cobertura, a.confianza, qPrintable(NombreEstado(b.estado)),
                    b.desplazamiento.value_or(NAN), b.cobertura);
    }
    std::printf("own matcher:         %s; %.1f ms a spot\n", qPrintable(propio.summary()),
                double(msPropio) / set.size());
    std::printf("chromaprint matcher: %s; %.1f ms a spot\n", qPrintable(chromaprint.summary()),
                double(msChromaprint) / set.size());
    for (const QString &miss : propio.misses)
        std::printf("own miss: %s\n", qPrintable(miss));
    return 0;
}

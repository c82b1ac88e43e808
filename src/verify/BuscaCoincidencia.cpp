#include "verify/BuscaCoincidencia.h"

#include "verify/TransformadaReal.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr int B = HuellaAudio::kBandas;
constexpr int kCuadrosPorBloque = 100;  // one second
constexpr int kHolgura = 3;             // frames a second may slip from the global lag (timing jitter)
constexpr float kEnergiaMinima = -65;   // dB: a second of the reference quieter than this is not compared
constexpr int kCuadrosInicio = 500;     // the first five seconds

// The agreement of the reference frames [desde, hasta) with the stretch starting at lag: normalised
// correlation over every band of those frames.
double Correlacion(const HuellaAudio &ref, const HuellaAudio &tramo, int desde, int hasta, int lag)
{
    double cruzada = 0, r2 = 0, t2 = 0;
    for (int c = desde; c < hasta; ++c) {
        const float *r = ref.cuadro(c);
        const float *t = tramo.cuadro(c + lag);
        for (int b = 0; b < B; ++b) {
            cruzada += double(r[b]) * t[b];
            r2 += double(r[b]) * r[b];
            t2 += double(t[b]) * t[b];
        }
    }
    return r2 > 0 && t2 > 0 ? cruzada / std::sqrt(r2 * t2) : 0.0;
}

// Normalised cross-correlation of the reference's first frames (each length of Largos) with the stretch,
// at every lag 0..lags-1, summed over the bands: one FFT per band of the stretch, shared, one per band of
// each reference part and one inverse each.
std::vector<std::vector<double>> CorrelacionesNormalizadas(const HuellaAudio &ref, const HuellaAudio &tramo, int lags,
                                                           const std::vector<int> &largos)
{
    const int largo = PotenciaDeDos(tramo.cuadros + ref.cuadros);
    TransformadaReal fft(largo);
    std::vector<float> senal(static_cast<size_t>(largo));
    std::vector<std::vector<std::complex<float>>> espectrosTramo(B);
    for (int b = 0; b < B; ++b) {
        std::fill(senal.begin(), senal.end(), 0.0f);
        for (int c = 0; c < tramo.cuadros; ++c)
            senal[c] = tramo.cuadro(c)[b];
        fft.directa(senal.data(), espectrosTramo[b]);
    }
    // Energy of the stretch up to each frame, for the energy under the reference at each lag.
    std::vector<double> acumulado(size_t(tramo.cuadros) + 1, 0.0);
    for (int c = 0; c < tramo.cuadros; ++c) {
        double e = 0;
        for (int b = 0; b < B; ++b)
            e += double(tramo.cuadro(c)[b]) * tramo.cuadro(c)[b];
        acumulado[c + 1] = acumulado[c] + e;
    }

    std::vector<std::vector<double>> resultado;
    std::vector<std::complex<float>> espectroRef;
    for (int n : largos) {
        std::vector<std::complex<float>> suma(size_t(largo / 2 + 1));
        double energiaRef = 0;
        for (int b = 0; b < B; ++b) {
            std::fill(senal.begin(), senal.end(), 0.0f);
            for (int c = 0; c < n; ++c) {
                senal[c] = ref.cuadro(c)[b];
                energiaRef += double(senal[c]) * senal[c];
            }
            fft.directa(senal.data(), espectroRef);
            for (size_t k = 0; k < suma.size(); ++k)
                suma[k] += espectrosTramo[b][k] * std::conj(espectroRef[k]);
        }
        std::vector<float> cruzada;
        fft.inversa(suma, cruzada);
        std::vector<double> normalizada(size_t(lags), 0.0);
        for (int lag = 0; lag < lags; ++lag) {
            const double energiaTramo = acumulado[lag + n] - acumulado[lag];
            if (energiaRef > 0 && energiaTramo > 0)
                normalizada[lag] = cruzada[lag] / std::sqrt(energiaRef * energiaTramo);
        }
        resultado.push_back(std::move(normalizada));
    }
    return resultado;
}

int Maximo(const std::vector<double> &valores)
{
    return int(std::max_element(valores.begin(), valores.end()) - valores.begin());
}

// Second by second at a lag, each second allowed to slip a few frames.
void JuzgaSegundos(const HuellaAudio &ref, const HuellaAudio &tramo, int lags, int lag, Coincidencia &resultado)
{
    resultado.oidos.clear();
    resultado.conSonido.clear();
    const int n = ref.cuadros;
    for (int desde = 0; desde < n; desde += kCuadrosPorBloque) {
        const int hasta = std::min(n, desde + kCuadrosPorBloque);
        if (hasta - desde < kCuadrosPorBloque / 2 && desde > 0)
            break;  // a short tail is judged with the second before it
        double energia = -1000;
        for (int c = desde; c < hasta; ++c)
            energia = std::max(energia, double(ref.energia[c]));
        resultado.conSonido.push_back(energia > kEnergiaMinima);
        double mejorBloque = -1;
        for (int l = std::max(0, lag - kHolgura); l <= std::min(lags - 1, lag + kHolgura); ++l)
            mejorBloque = std::max(mejorBloque, Correlacion(ref, tramo, desde, hasta, l));
        resultado.oidos.push_back(mejorBloque >= kCorrelacionOido);
    }
}

}  // namespace

Coincidencia BuscaCoincidencia(const HuellaAudio &Referencia, const HuellaAudio &Tramo)
{
    Coincidencia resultado;
    const int n = Referencia.cuadros;
    const int lags = Tramo.cuadros - n + 1;
    if (n <= 0 || lags <= 0)
        return resultado;

    // Two candidates: where the whole reference agrees best, and where its first seconds do (a spot cut
    // off early agrees as a whole too little to stand out). The one under which more seconds are heard wins.
    const auto correlaciones = CorrelacionesNormalizadas(Referencia, Tramo, lags, {n, std::min(n, kCuadrosInicio)});
    const std::vector<double> &entera = correlaciones[0];
    int mejor = Maximo(entera);
    JuzgaSegundos(Referencia, Tramo, lags, mejor, resultado);
    const int porInicio = Maximo(correlaciones[1]);
    if (porInicio != mejor) {
        Coincidencia otra;
        JuzgaSegundos(Referencia, Tramo, lags, porInicio, otra);
        if (std::count(otra.oidos.begin(), otra.oidos.end(), true)
            > std::count(resultado.oidos.begin(), resultado.oidos.end(), true)) {
            resultado = std::move(otra);
            mejor = porInicio;
        }
    }

    resultado.correlacion = entera[mejor];
    // A parabola through the peak and its neighbours places the start between frames.
    resultado.retrasoCuadros = mejor;
    if (mejor > 0 && mejor + 1 < lags) {
        const double a = entera[mejor - 1], c = entera[mejor], d = entera[mejor + 1];
        const double curvatura = a - 2 * c + d;
        if (curvatura < 0)
            resultado.retrasoCuadros += std::clamp(0.5 * (a - d) / curvatura, -0.5, 0.5);
    }
    return resultado;
}

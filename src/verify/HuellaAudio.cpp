/*
 * Turns audio into fingerprints and changes the speed of finished ones. The first job slides a
 * Hann-weighted window over the samples, gathers the FFT power into bands spaced by a constant
 * ratio, converts it to decibels and, in a second pass once all frames exist, subtracts each
 * band's local average. The second job only interpolates between frames, so trying another speed
 * needs no new transform.
 */
#include "verify/HuellaAudio.h"

#include "verify/AudioAnalisis.h"
#include "verify/TransformadaReal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int kVentana = 256;          // 32 ms at 8000 Hz
constexpr double kBajo = 300.0;        // Hz
constexpr double kAlto = 3600.0;       // Hz
constexpr int kMedioSegundo = 50;      // frames each side of the local average
constexpr float kPisoEnergia = 1e-9f;  // about -90 dB of a full-scale sine: silence stays finite

// The first spectrum bin of each band, and one past the last bin of the last band.
std::vector<int> LimitesDeBandas()
{
    // Each bin is 8000 / 256 = 31.25 Hz wide, so 300 Hz falls on bin 10, the next edge (about 350
    // Hz) on 11, and 3600 Hz on 115.
    std::vector<int> limites;
    for (int b = 0; b <= HuellaAudio::kBandas; ++b) {
        const double frecuencia = kBajo * std::pow(kAlto / kBajo, double(b) / HuellaAudio::kBandas);
        limites.push_back(int(std::lround(frecuencia * kVentana / kTasaAnalisis)));
    }
    for (int b = 1; b <= HuellaAudio::kBandas; ++b) {
        if (limites[b] <= limites[b - 1])
            limites[b] = limites[b - 1] + 1;  // every band holds at least one bin
    }
    return limites;
}

}  // namespace

HuellaAudio CalculaHuella(const std::vector<float> &Muestras)
{
    HuellaAudio huella;
    const int total = int(Muestras.size());
    // Only whole windows count: 8000 samples give 1 + 7744 / 80 = 97 frames, and the samples left
    // over at the end are dropped.
    huella.cuadros = total >= kVentana ? 1 + (total - kVentana) / HuellaAudio::kSalto : 0;
    if (huella.cuadros == 0)
        return huella;
    const int n = huella.cuadros;
    constexpr int B = HuellaAudio::kBandas;
    std::vector<float> decibeles(size_t(n) * B);
    huella.energia.resize(size_t(n));

    static const std::vector<int> limites = LimitesDeBandas();
    std::vector<float> hann(kVentana);
    for (int i = 0; i < kVentana; ++i)
        hann[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kVentana));

    TransformadaReal fft(kVentana);
    std::vector<float> marco(kVentana);
    for (int c = 0; c < n; ++c) {
        const float *inicio = Muestras.data() + size_t(c) * HuellaAudio::kSalto;
        for (int i = 0; i < kVentana; ++i)
            marco[i] = inicio[i] * hann[i];
        const std::vector<float> &potencia = fft.potencias(marco.data());
        double suma = 0;
        for (int b = 0; b < B; ++b) {
            float energia = 0;
            for (int k = limites[b]; k < limites[b + 1]; ++k)
                energia += potencia[k];
            // The mean per bin, so that the wide upper bands do not weigh more than the narrow
            // lower ones. `LimitesDeBandas` keeps the limits strictly rising, which rules out a
            // division by zero.
            energia /= float(limites[b + 1] - limites[b]);
            suma += energia;
            decibeles[size_t(c) * B + b] = 10.0f * std::log10(energia + kPisoEnergia);
        }
        // Keeps the absolute level that the normalised values lose; the test for a silent
        // reference relies on it.
        huella.energia[c] = float(10.0 * std::log10(suma / B + kPisoEnergia));
    }

    // Minus the local average of each band (a running sum over ±half a second).
    huella.valores.resize(decibeles.size());
    // With prefix sums each average costs one subtraction whatever the window's width. Doubles
    // limit the rounding error that builds up over a long stretch.
    std::vector<double> acumulado(size_t(n) + 1);
    for (int b = 0; b < B; ++b) {
        acumulado[0] = 0;
        for (int c = 0; c < n; ++c)
            acumulado[c + 1] = acumulado[c] + decibeles[size_t(c) * B + b];
        for (int c = 0; c < n; ++c) {
            // At the ends the window shrinks and the divisor with it: 51 frames for the first one,
            // 101 in the middle.
            const int desde = std::max(0, c - kMedioSegundo);
            const int hasta = std::min(n, c + kMedioSegundo + 1);
            const double promedio = (acumulado[hasta] - acumulado[desde]) / (hasta - desde);
            huella.valores[size_t(c) * B + b] = float(decibeles[size_t(c) * B + b] - promedio);
        }
    }
    return huella;
}

HuellaAudio Escalada(const HuellaAudio &Huella, double Escala)
{
    HuellaAudio escalada;
    if (Huella.cuadros == 0 || Escala <= 0)
        return escalada;
    constexpr int B = HuellaAudio::kBandas;
    // The last frame must not look past the end: 101 frames at 1.03 give 98, the last one read at
    // 97 × 1.03 = 99.91.
    escalada.cuadros = int(std::floor((Huella.cuadros - 1) / Escala)) + 1;
    escalada.valores.resize(size_t(escalada.cuadros) * B);
    escalada.energia.resize(size_t(escalada.cuadros));
    for (int k = 0; k < escalada.cuadros; ++k) {
        const double posicion = k * Escala;
        const int antes = std::min(int(posicion), Huella.cuadros - 1);
        const int despues = std::min(antes + 1, Huella.cuadros - 1);
        const float peso = float(posicion - antes);
        for (int b = 0; b < B; ++b)
            escalada.valores[size_t(k) * B + b] =
                (1 - peso) * Huella.cuadro(antes)[b] + peso * Huella.cuadro(despues)[b];
        // The louder of the two neighbours rather than a mix, so a frame beside sound does not
        // look quieter than it.
        escalada.energia[size_t(k)] = std::max(Huella.energia[size_t(antes)], Huella.energia[size_t(despues)]);
    }
    return escalada;
}

#include "verify/BuscaCoincidencia.h"

#include "verify/TransformadaReal.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr int B = HuellaAudio::kBandas;
constexpr int kCuadrosPorBloque = 100;  // one second
constexpr int kHolgura = 3;             // frames a second may slip from the place found (timing jitter)
constexpr int kHolguraAjuste = 15;      // frames a second is looked for around a first guess of the speed
constexpr float kEnergiaMinima = -65;   // dB: a second of the reference quieter than this is not compared
constexpr int kCuadrosInicio = 500;     // the first five seconds
constexpr double kPasoEscala = 0.01;    // speeds tried first; the seconds' places then refine it
// A whole reference that agrees this well at its own speed played at its own speed.
constexpr double kCorrelacionSinEscala = 0.6;

// The agreement of the reference frames [desde, hasta) with the stretch, the reference's frame 0 at
// the stretch's frame lag: normalised correlation over every band of those frames that lie in the stretch.
double Correlacion(const HuellaAudio &ref, const HuellaAudio &tramo, int desde, int hasta, int lag)
{
    desde = std::max(desde, -lag);
    hasta = std::min(hasta, tramo.cuadros - lag);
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

// Normalised cross-correlation of parts [desde, hasta) of the reference with the stretch, at every place
// p where the part fits (its first frame at the stretch's frame p), summed over the bands: one FFT per band
// of the stretch, shared, one per band of each part and one inverse each.
std::vector<std::vector<double>> CorrelacionesNormalizadas(const HuellaAudio &ref, const HuellaAudio &tramo,
                                                           const std::vector<std::pair<int, int>> &partes)
{
    int masLarga = 0;
    for (const auto &[desde, hasta] : partes)
        masLarga = std::max(masLarga, hasta - desde);
    const int largo = PotenciaDeDos(tramo.cuadros + masLarga);
    TransformadaReal fft(largo);
    std::vector<float> senal(static_cast<size_t>(largo));
    std::vector<std::vector<std::complex<float>>> espectrosTramo(B);
    for (int b = 0; b < B; ++b) {
        std::fill(senal.begin(), senal.end(), 0.0f);
        for (int c = 0; c < tramo.cuadros; ++c)
            senal[c] = tramo.cuadro(c)[b];
        fft.directa(senal.data(), espectrosTramo[b]);
    }
    // Energy of the stretch up to each frame, for the energy under the part at each place.
    std::vector<double> acumulado(size_t(tramo.cuadros) + 1, 0.0);
    for (int c = 0; c < tramo.cuadros; ++c) {
        double e = 0;
        for (int b = 0; b < B; ++b)
            e += double(tramo.cuadro(c)[b]) * tramo.cuadro(c)[b];
        acumulado[c + 1] = acumulado[c] + e;
    }

    std::vector<std::vector<double>> resultado;
    std::vector<std::complex<float>> espectroRef;
    std::vector<float> cruzada;
    for (const auto &[desde, hasta] : partes) {
        const int n = hasta - desde;
        const int lugares = tramo.cuadros - n + 1;
        if (n <= 0 || lugares <= 0) {
            resultado.emplace_back();
            continue;
        }
        std::vector<std::complex<float>> suma(size_t(largo / 2 + 1));
        double energiaRef = 0;
        for (int b = 0; b < B; ++b) {
            std::fill(senal.begin(), senal.end(), 0.0f);
            for (int c = 0; c < n; ++c) {
                senal[c] = ref.cuadro(desde + c)[b];
                energiaRef += double(senal[c]) * senal[c];
            }
            fft.directa(senal.data(), espectroRef);
            for (size_t k = 0; k < suma.size(); ++k)
                suma[k] += espectrosTramo[b][k] * std::conj(espectroRef[k]);
        }
        fft.inversa(suma, cruzada);
        std::vector<double> normalizada(size_t(lugares), 0.0);
        for (int p = 0; p < lugares; ++p) {
            const double energiaTramo = acumulado[p + n] - acumulado[p];
            if (energiaRef > 0 && energiaTramo > 0)
                normalizada[p] = cruzada[p] / std::sqrt(energiaRef * energiaTramo);
        }
        resultado.push_back(std::move(normalizada));
    }
    return resultado;
}

int Maximo(const std::vector<double> &valores)
{
    return int(std::max_element(valores.begin(), valores.end()) - valores.begin());
}

// The place of a peak between frames: a parabola through it and its neighbours.
double Afina(double antes, double pico, double despues)
{
    const double curvatura = antes - 2 * pico + despues;
    return curvatura < 0 ? std::clamp(0.5 * (antes - despues) / curvatura, -0.5, 0.5) : 0.0;
}

// One second of the reference (its frames [desde, hasta) at the speed tried), and where it agrees best
// within the slip allowed.
struct Segundo {
    int desde = 0, hasta = 0;
    bool conSonido = false;
    double correlacion = -1;
    double desvio = 0;  // frames from the place tried, with fraction
};

// The seconds of the reference, played Escala times as fast (Escalada), judged around the place lag.
std::vector<Segundo> JuzgaSegundos(const HuellaAudio &ref, const HuellaAudio &escalada, double escala,
                                   const HuellaAudio &tramo, int lag, int holgura)
{
    std::vector<Segundo> segundos;
    for (int inicio = 0; inicio < ref.cuadros; inicio += kCuadrosPorBloque) {
        const int fin = std::min(ref.cuadros, inicio + kCuadrosPorBloque);
        if (fin - inicio < kCuadrosPorBloque / 2 && inicio > 0)
            break;  // a short tail is judged with the second before it
        Segundo segundo;
        segundo.desde = int(std::lround(inicio / escala));
        segundo.hasta = std::min(escalada.cuadros, int(std::lround(fin / escala)));
        segundo.conSonido = *std::max_element(ref.energia.begin() + inicio, ref.energia.begin() + fin) > kEnergiaMinima;
        std::vector<double> porDesvio;
        for (int d = -holgura; d <= holgura; ++d)
            porDesvio.push_back(segundo.desde + lag + d >= 0 && segundo.hasta + lag + d <= tramo.cuadros
                                    ? Correlacion(escalada, tramo, segundo.desde, segundo.hasta, lag + d)
                                    : -1.0);
        const int mejor = Maximo(porDesvio);
        segundo.correlacion = porDesvio[size_t(mejor)];
        segundo.desvio = mejor - holgura;
        if (mejor > 0 && mejor + 1 < int(porDesvio.size()))
            segundo.desvio +=
                Afina(porDesvio[size_t(mejor) - 1], porDesvio[size_t(mejor)], porDesvio[size_t(mejor) + 1]);
        segundos.push_back(segundo);
    }
    return segundos;
}

// A straight line through the places of the seconds heard: desvio = a + b × frame. False when too few
// seconds were heard to draw it. Seconds far off the first line are left out of the second.
bool RectaDeSegundos(const std::vector<Segundo> &segundos, double &a, double &b)
{
    std::vector<bool> usado(segundos.size());
    for (size_t i = 0; i < segundos.size(); ++i)
        usado[i] = segundos[i].conSonido && segundos[i].correlacion >= kCorrelacionOido;
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = 0; i < segundos.size(); ++i) {
            if (!usado[i])
                continue;
            const double x = 0.5 * (segundos[i].desde + segundos[i].hasta), y = segundos[i].desvio;
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double d = n * sxx - sx * sx;
        if (n < 4 || d <= 0)
            return false;
        b = (n * sxy - sx * sy) / d;
        a = (sy - b * sx) / n;
        for (size_t i = 0; i < segundos.size(); ++i) {
            const double x = 0.5 * (segundos[i].desde + segundos[i].hasta);
            usado[i] = usado[i] && std::abs(segundos[i].desvio - (a + b * x)) <= kHolgura;
        }
    }
    return true;
}

// The reference heard at a first guess of speed and place: the seconds are looked for around it, a line
// through their places gives the speed and the start, and the seconds are judged there.
Coincidencia Alinea(const HuellaAudio &ref, const HuellaAudio &tramo, double escala, double retraso)
{
    HuellaAudio escalada = escala == 1 ? ref : Escalada(ref, escala);
    const std::vector<Segundo> guia =
        JuzgaSegundos(ref, escalada, escala, tramo, int(std::lround(retraso)), kHolguraAjuste);
    double a = 0, b = 0;
    if (RectaDeSegundos(guia, a, b)) {
        a += std::lround(retraso) - retraso;
        // A speed off by less than two frames over the whole spot is the speed tried.
        if (std::abs(b) * escalada.cuadros > 2) {
            escala /= 1 + b;
            escalada = Escalada(ref, escala);
        }
        if (escala != 1 || std::abs(a) > 1)
            retraso += a;
    }
    const int lag = int(std::lround(retraso));
    Coincidencia resultado;
    resultado.escala = escala;
    resultado.retrasoCuadros = retraso;
    resultado.correlacion = Correlacion(escalada, tramo, 0, escalada.cuadros, lag);
    for (const Segundo &segundo : JuzgaSegundos(ref, escalada, escala, tramo, lag, kHolgura)) {
        resultado.oidos.push_back(segundo.correlacion >= kCorrelacionOido);
        resultado.conSonido.push_back(segundo.conSonido);
    }
    return resultado;
}

long Oidos(const Coincidencia &c) { return std::count(c.oidos.begin(), c.oidos.end(), true); }

}  // namespace

Coincidencia BuscaCoincidencia(const HuellaAudio &Referencia, const HuellaAudio &Tramo)
{
    const int n = Referencia.cuadros;
    const int lags = Tramo.cuadros - n + 1;
    if (n <= 0 || lags <= 0)
        return {};

    // Guesses of speed and place: where the whole reference agrees best at its own speed, where its first
    // seconds do (a spot cut off early agrees as a whole too little to stand out) and, when the whole agrees
    // poorly at its own speed, where it agrees best at another speed.
    const auto correlaciones = CorrelacionesNormalizadas(Referencia, Tramo, {{0, n}, {0, std::min(n, kCuadrosInicio)}});
    const std::vector<double> &entera = correlaciones[0];
    const int mejor = Maximo(entera);
    double retraso = mejor;
    if (mejor > 0 && mejor + 1 < lags)
        retraso += Afina(entera[size_t(mejor) - 1], entera[size_t(mejor)], entera[size_t(mejor) + 1]);
    std::vector<std::pair<double, double>> guias{{1.0, retraso}, {1.0, double(Maximo(correlaciones[1]))}};
    if (entera[size_t(mejor)] < kCorrelacionSinEscala) {
        double mejorValor = entera[size_t(mejor)];
        std::pair<double, double> otraEscala{0, 0};
        for (double escala = kEscalaMinima; escala <= kEscalaMaxima + 1e-9; escala += kPasoEscala) {
            if (std::abs(escala - 1) < 1e-9)
                continue;
            const HuellaAudio escalada = Escalada(Referencia, escala);
            if (escalada.cuadros > Tramo.cuadros)
                continue;
            const std::vector<double> porLugar = CorrelacionesNormalizadas(escalada, Tramo, {{0, escalada.cuadros}})[0];
            const int lugar = Maximo(porLugar);
            if (porLugar[size_t(lugar)] > mejorValor) {
                mejorValor = porLugar[size_t(lugar)];
                otraEscala = {escala, double(lugar)};
            }
        }
        if (otraEscala.first > 0)
            guias.push_back(otraEscala);
    }

    Coincidencia resultado;
    bool primera = true;
    for (const auto &[escala, lugar] : guias) {
        Coincidencia otra = Alinea(Referencia, Tramo, escala, lugar);
        if (primera || Oidos(otra) > Oidos(resultado)
            || (Oidos(otra) == Oidos(resultado) && otra.correlacion > resultado.correlacion))
            resultado = std::move(otra);
        primera = false;
    }
    return resultado;
}

std::vector<double> MejorAcuerdoDePartes(const HuellaAudio &Referencia, const HuellaAudio &Otra,
                                         const std::vector<std::pair<int, int>> &Partes)
{
    std::vector<double> acuerdos;
    for (const std::vector<double> &porLugar : CorrelacionesNormalizadas(Referencia, Otra, Partes))
        acuerdos.push_back(porLugar.empty() ? 0.0 : porLugar[size_t(Maximo(porLugar))]);
    return acuerdos;
}

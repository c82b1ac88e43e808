#pragma once
// Finds where a reference is heard inside a longer stretch of audio, both as fingerprints (HuellaAudio):
// the place and the speed (a station may play a spot a few percent faster to fit a break) where the two
// agree best as a whole, and then, second by second, which parts of the reference agree there.

#include "verify/HuellaAudio.h"

#include <utility>
#include <vector>

struct Coincidencia {
    double retrasoCuadros = 0;    // where the reference starts in the stretch, in frames (with fraction)
    double escala = 1;            // how fast it played: 1.03 = 3 % faster than the reference
    double correlacion = 0;       // agreement of the whole reference there, -1..1
    std::vector<bool> oidos;      // per second of the reference: heard there
    std::vector<bool> conSonido;  // per second of the reference: holds sound worth comparing
};

// Speeds tried: a station compresses or stretches a spot by up to 5 %.
constexpr double kEscalaMinima = 0.95;
constexpr double kEscalaMaxima = 1.05;

// Only places where the whole reference lies inside the stretch are tried. The stretch must be at least
// as long as the reference (checked by the caller).
Coincidencia BuscaCoincidencia(const HuellaAudio &Referencia, const HuellaAudio &Tramo);

// For each part [desde, hasta) of Referencia (in frames), the best agreement it finds anywhere in Otra
// at the same speed; 0 for a part longer than Otra. Tells which seconds of one version of a spot another
// version holds too.
std::vector<double> MejorAcuerdoDePartes(const HuellaAudio &Referencia, const HuellaAudio &Otra,
                                         const std::vector<std::pair<int, int>> &Partes);

// The agreement needed for one second of the reference to count as heard.
constexpr double kCorrelacionOido = 0.6;

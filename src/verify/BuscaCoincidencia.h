#pragma once
// Finds where a reference is heard inside a longer stretch of audio, both as fingerprints (HuellaAudio):
// the lag where the two agree best as a whole, and then, second by second, which parts of the reference
// agree at that lag.

#include "verify/HuellaAudio.h"

#include <vector>

struct Coincidencia {
    double retrasoCuadros = 0;    // where the reference starts in the stretch, in frames (with fraction)
    double correlacion = 0;       // agreement of the whole reference at that lag, -1..1
    std::vector<bool> oidos;      // per second of the reference: heard at that lag
    std::vector<bool> conSonido;  // per second of the reference: holds sound worth comparing
};

// Only lags where the whole reference lies inside the stretch are tried. The stretch must be at least
// as long as the reference (checked by the caller).
Coincidencia BuscaCoincidencia(const HuellaAudio &Referencia, const HuellaAudio &Tramo);

// The agreement needed for one second of the reference to count as heard.
constexpr double kCorrelacionOido = 0.6;

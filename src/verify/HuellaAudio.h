#pragma once
// What the airing check compares: for every 10 ms of audio, the energy of 16 bands between 300 and
// 3600 Hz, in decibels, minus that band's average over the surrounding second. Taking away the local
// average cancels what the broadcast chain does slowly (level, EQ, the compressors' gain), and keeps the
// syllables and notes that make one spot different from another read by the same voice.

#include <cstddef>
#include <vector>

struct HuellaAudio {
    static constexpr int kBandas = 16;
    static constexpr int kSalto = 80;  // samples at the analysis rate between two frames (10 ms)
    static constexpr double kCuadrosPorSegundo = 100.0;

    int cuadros = 0;
    std::vector<float> valores;  // cuadros × kBandas, frame by frame
    std::vector<float> energia;  // per frame: the frame's mean energy in decibels, before normalising

    const float *cuadro(int i) const { return valores.data() + std::size_t(i) * kBandas; }
};

// The fingerprint of audio at the analysis rate (kTasaAnalisis).
HuellaAudio CalculaHuella(const std::vector<float> &Muestras);

// The fingerprint of the same audio played Escala times as fast (1.03: 3 % faster, as a station
// time-compresses a spot): frame k holds what Huella holds at frame k × Escala. The voice keeps its pitch
// when a station compresses time, so only the frames move.
HuellaAudio Escalada(const HuellaAudio &Huella, double Escala);

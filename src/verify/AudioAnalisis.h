#pragma once
// Audio as the airing check analyses it: one channel of floats at 8000 Hz. Speech and music beds keep
// what tells them apart below 4 kHz, and the broadcast chain (low-pass, resampling, AAC) leaves that
// band alone, so nothing above it is needed and every later step handles few samples.

#include <QString>
#include <vector>

constexpr int kTasaAnalisis = 8000;

// Decodes the seconds Desde..Hasta of a file (Hasta < 0: to the end) into Muestras at the analysis rate.
// False with a reason in Error when the file cannot be opened or decoded. LargoSegundos receives the
// file's whole length. With ParteBuena (a recording, where a part is worth having) a file cut off while
// written is read up to its last whole packet, and a read error keeps what came before it: true, and
// Error says what is missing.
bool DecodificaParaAnalisis(const QString &Archivo, double Desde, double Hasta, std::vector<float> &Muestras,
                            double &LargoSegundos, QString &Error, bool ParteBuena = false);

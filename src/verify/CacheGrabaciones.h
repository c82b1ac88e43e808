#pragma once
// The recordings an airing-check run has decoded, kept at the analysis rate so that checking every spot
// of a day decodes each part of each hour once: the windows of the spots of one break overlap, and a
// window asks only for what no earlier window decoded. Older recordings are let go once more than
// kMuestrasMaximas are kept. Not thread-safe: one owner at a time.

#include "verify/AudioAnalisis.h"

#include <QString>
#include <list>
#include <map>
#include <vector>

class CacheGrabaciones {
public:
    // The seconds Desde..Hasta of a recording at the analysis rate, into Muestras (shorter when the file
    // ends or can be read only in part). False with the reason in Aviso when nothing can be read; true with
    // a note in Aviso when part of what was asked is missing.
    bool Lee(const QString &Archivo, double Desde, double Hasta, std::vector<float> &Muestras, QString &Aviso);

    // Seconds of audio decoded so far, all recordings together (each part once).
    double SegundosDecodificados() const { return double(decodificadas_) / kTasaAnalisis; }

    // Two hours at the analysis rate (230 MB of floats).
    static constexpr long long kMuestrasMaximas = 2LL * 3600 * kTasaAnalisis;

private:
    struct Grabacion {
        std::map<long long, std::vector<float>> partes;  // by their first sample; apart, in order
        long long legibles = -1;                         // samples readable from the start; -1 until known
        bool finVisto = false;                           // the decoder was asked past them (aviso is known)
        QString aviso;                                   // what cannot be read of it
        QString error;                                   // why nothing of it can be read
    };
    // Decodes [Desde, Hasta) samples of the recording into its parts, joining neighbours.
    void Decodifica(const QString &Archivo, Grabacion &Datos, long long Desde, long long Hasta);
    void LiberaViejas(const QString &Actual);

    std::map<QString, Grabacion> grabaciones_;  // by path, size and modification time
    std::list<QString> usadas_;                 // most recently used first
    long long guardadas_ = 0;                   // samples kept
    long long decodificadas_ = 0;               // samples decoded in all
};

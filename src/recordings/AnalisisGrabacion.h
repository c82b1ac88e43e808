#pragma once
// What one recording holds, read by decoding it whole: its length and its stretches of dead air. Made for
// going through a month of an archive quickly: the audio is decoded in the codec's own format and rate
// (nothing resampled or converted) and judged by the peak of 10 ms blocks. Any thread; one call per file.

#include <QList>
#include <QString>
#include <atomic>

// What counts as dead air: every sample below UmbralDb (dBFS) for at least MinimoSegundos.
struct ParametrosSilencio {
    double umbralDb = -50;
    double minimoSegundos = 10;

    // The values of the settings ([GRABACIONES] UmbralSilencio and SilencioMinimo).
    static ParametrosSilencio DeAjustes();
    bool operator==(const ParametrosSilencio &) const = default;
};

// A stretch of dead air, in seconds from the start of its recording.
struct TramoSilencio {
    double inicio = 0;
    double segundos = 0;
    bool operator==(const TramoSilencio &) const = default;
};

struct AnalisisGrabacion {
    double segundos = 0;  // length of the audio decoded
    QString error;        // the decoder's reason when the file is unreadable or damaged (empty: read whole)
    // Stretches at least the minimum long, and those of any length that touch the start or the end of the
    // recording, which may go on in the recording before or after it.
    QList<TramoSilencio> silencios;
    bool cancelado = false;  // stopped before its end: nothing above is the whole file's
};

// Decodes Archivo whole; stops early (cancelado) once Cancelado turns true.
AnalisisGrabacion AnalizaGrabacion(const QString &Archivo, const ParametrosSilencio &Parametros,
                                   const std::atomic<bool> &Cancelado);

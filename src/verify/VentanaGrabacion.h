#pragma once
// The off-air audio of a stretch of time, read from the recording archive as the program finds
// recordings (FindRecordingFile), joined across the hour and midnight (month folders included) when the
// stretch crosses them. Where no recording covers a moment, the audio is silence and the moment is not
// covered.

#include "recordings/IndiceGrabaciones.h"

class CacheGrabaciones;

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

struct VentanaGrabacion {
    QDateTime desde;                                   // the moment of the first sample
    std::vector<float> muestras;                       // at the analysis rate
    std::vector<std::pair<qint64, qint64>> cubiertos;  // covered spans, ms from desde, in order
    QStringList archivos;                              // recordings read
    QStringList errores;                               // recordings found but unreadable, or read in part

    // Milliseconds of [DesdeMs, HastaMs) (from desde) that a recording covers.
    qint64 cubiertoEntre(qint64 DesdeMs, qint64 HastaMs) const;
};

// Reads [Desde, Hasta) from the recordings of Grabaciones, the archive's index, through Cache, the
// recordings decoded so far (both one for a whole run).
VentanaGrabacion LeeVentanaGrabacion(IndiceGrabaciones &Grabaciones, CacheGrabaciones &Cache, const QDateTime &Desde,
                                     const QDateTime &Hasta);

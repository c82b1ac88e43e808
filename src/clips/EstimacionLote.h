#pragma once
// How much disk a batch of clips takes, roughly, beside the free space of the folder it goes to. The rate
// is the recordings' own: the bytes per second of the recording that holds the first clip (the clips are
// copied from the recordings, never re-encoded).

#include "clips/GeneracionFidelos.h"

#include <QList>
#include <QString>

struct EstimacionLote {
    int fidelos = 0;
    qint64 bytes = -1;   // -1: no recording to measure the rate with
    qint64 libres = -1;  // bytes the user may still write on the folder's file system; -1: unknown
};

// Spots: the clips to cut (each widened by Margen seconds on both sides, its length in whole seconds).
EstimacionLote EstimaLote(const QString &RutaGrabex, const QList<SpotDelReporte> &Spots, int Margen,
                          const QString &Carpeta);

// The question asked before the batch: how many clips, about how much they take and what the folder has
// free. Cabe tells whether they fit (true when either size is unknown).
QString TextoEstimacion(const EstimacionLote &Estimacion, const QString &Carpeta, bool &Cabe);

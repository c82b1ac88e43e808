#pragma once
// The cutting of proof clips (fidelos) out of the air logger's recording archive. A clip is the stretch
// from Margen seconds before a spot to Margen seconds after it, cut by our mp4box tool from the recording
// that holds it, or from the recordings joined when it crosses the hour. The recordings are found through
// the archive's index (recordings/IndiceGrabaciones), one for a whole batch.

#include "clips/HerramientaDeCorte.h"
#include "recordings/IndiceGrabaciones.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Adds Mensaje, formatted as an error-list entry, unless the list holds that entry already.
void AddError(QStringList &Errores, const QString &Mensaje);

// The recordings and offsets (whole seconds from the start of StartFile) of a clip. A clip longer than
// the gap between two recordings also needs the ones in between (Intermedias, in order of start).
struct IntervaloClip {
    QDateTime ClipStart, ClipEnd;
    QString StartFile, EndFile;
    QDateTime S1, S2;
    QList<Grabacion> Intermedias;
    qint64 StartOffset = 0, EndOffset = 0, EndFileOffset = 0;

    // StartFile, the recordings in between and EndFile (once when it is StartFile), in the order they
    // are joined.
    QList<Grabacion> Grabaciones() const;
};

// Finds the recordings of the clip around a spot of DuracionMs starting at Inicio (steps that check the
// archive and look the recordings up). False, with the reason added to Errores, when they are not there.
bool BuscaGrabacionesDelClip(IndiceGrabaciones &Indice, const QDateTime &Inicio, qint64 DuracionMs, int Margen,
                             QStringList &Errores, IntervaloClip &Intervalo);

// Computes the offsets and checks that the recordings are long enough and follow one another without a
// gap or an overlap of more than a second (joined, they must keep the clock). The lengths are
// measured by Indice. False with the reason in Errores.
bool CalculaDesplazamientos(IndiceGrabaciones &Indice, IntervaloClip &Intervalo, QStringList &Errores);

// The month folder of the archive that Carpeta is, or lies in, once links are resolved (empty when
// none): files there are found as recordings.
QString CarpetaDeGrabacionesQueContiene(const QString &RutaGrabex, const QString &Carpeta);

// True when clips may be written into Carpeta; false, with the reason added to Errores, when the recording
// lookup of the archive at RutaGrabex would find them as recordings.
bool RevisaCarpetaDestino(const QString &RutaGrabex, const QString &Carpeta, QStringList &Errores);

// Cuts one fidelo out of the recordings of Indice with Herramienta into Destino (whose extension
// becomes the recording's; the caller sees the new name). Joins and the tool's scratch files live in a
// folder made for this cut only (CarpetaDeCorte), removed on every path. The clip is read back and must be
// the asked length
// within one audio frame. True when Errores is empty at the end, entries added by earlier calls included.
bool CutClip(IndiceGrabaciones &Indice, HerramientaDeCorte &Herramienta, QString &Destino, int Margen,
             const QDateTime &Inicio, qint64 DuracionMs, QStringList &Errores);

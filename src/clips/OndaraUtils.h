#pragma once
// The air logger's recording archive and the cutting of proof clips (fidelos).
//
// Archive: below the Estación's root folder, one folder per month ("2012 01"), holding (at any depth)
// .m4a files whose names end in YYYYMMDD?HHNNSS.m4a, the moment the recording starts. A clip is the
// stretch from Margen seconds before a spot to Margen seconds after it, cut by our mp4box tool from the
// recording that holds it, or from two recordings joined when it crosses the hour.

#include <QDateTime>
#include <QString>
#include <QStringList>

// The month folder name of a moment: "yyyy MM".
QString CarpetaMes(const QDateTime &Momento);

// Adds Mensaje, formatted as an error-list entry, unless the list holds that entry already.
void AddError(QStringList &Errores, const QString &Mensaje);

// The recording that holds Momento: the latest one starting at or before it within the same hour of the
// same day. FileName is cleared first; when the month folder is missing FileStart and FileCount stay as
// they were. FileCount gets the number of recordings seen in the month folder tree.
void FindRecordingFile(const QString &Root, const QDateTime &Momento, QString &FileName, QDateTime &FileStart,
                       int &FileCount);

// The start moment written in the last 19 characters of a recording's name; throws EConvertError when
// those characters do not hold a valid date and time.
QDateTime InicioDeGrabacion(const QString &FileName);

// The length of an audio file in seconds as the player component measures it (0 with the player's error
// text in Error when the file cannot be opened).
void GetAudioDuration(const QString &FileName, double &Seconds, QString &Error);

// One recording of the archive with the start moment its name gives.
struct Grabacion {
    QString Archivo;
    QDateTime Inicio;
};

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

// The recording that goes on where Current ends (CurrentSeconds long): the first one that starts after
// Current and no later than a second after its end, as a clip joins them. False when the archive has none
// there or it does not open.
bool NextRecording(const QString &Root, const Grabacion &Current, double CurrentSeconds, Grabacion &Next);

// The recording that Current goes on from: the last one that starts within the day before Current and
// reaches to within a second of Current's start. False when the archive has none or it does not open.
bool PreviousRecording(const QString &Root, const Grabacion &Current, Grabacion &Previous);

// Finds the recordings of the clip around a spot of DuracionMs starting at Inicio (steps that check the
// archive and look the recordings up). False, with the reason added to Errores, when they are not there.
bool BuscaGrabacionesDelClip(const QString &Root, const QDateTime &Inicio, qint64 DuracionMs, int Margen,
                             QStringList &Errores, IntervaloClip &Intervalo, QString &RootConDiagonal);

// Computes the offsets and checks that the recordings are long enough and follow one another without a
// gap or an overlap of more than a second (joined, they must keep the clock). False with the reason in
// Errores.
bool CalculaDesplazamientos(IntervaloClip &Intervalo, QStringList &Errores);

// The month folder of the archive that Carpeta is, or lies in, once links are resolved (empty when
// none): files there are found as recordings.
QString CarpetaDeGrabacionesQueContiene(const QString &RutaGrabex, const QString &Carpeta);

// True when clips may be written into Carpeta; false, with the reason added to Errores, when the recording
// lookup of the archive at RutaGrabex would find them as recordings.
bool RevisaCarpetaDestino(const QString &RutaGrabex, const QString &Carpeta, QStringList &Errores);

// Cuts one fidelo into Destino (whose extension becomes the recording's; the caller sees the new name).
// Joins and the tool's scratch files live in a folder made for this cut only, removed on every path. The
// clip is read back and must be the asked length within one audio frame. True when Errores is empty at
// the end, entries added by earlier calls included.
bool CutClip(const QString &RutaGrabex, QString &Destino, int Margen, const QDateTime &Inicio, qint64 DuracionMs,
             QStringList &Errores);

// The prefix of the private folder of each cut, inside the system's temporary folder.
extern const QString PrefijoCarpetaDeCorte;

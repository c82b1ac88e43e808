#pragma once
// The recording archive of one Estación as one batch of clips, one airing-check run or one review session
// sees it. A month folder is listed once, the first time a moment of that month is looked up, and every
// lookup after that is answered from memory; the length of a recording is measured once for as long as
// its size and modification time stay the same. A recording added to a month folder already listed is not
// seen: each batch, run or session makes an index of its own. Not thread-safe: one owner at a time.

#include "recordings/Grabacion.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <map>
#include <vector>

class IndiceGrabaciones {
public:
    // Root is the archive folder (RutaGrabex), with or without its trailing "/". Nothing is read yet.
    explicit IndiceGrabaciones(const QString &Root);

    // The archive folder as given, and with its trailing "/".
    const QString &Root() const { return root_; }
    const QString &RootConDiagonal() const { return rootConDiagonal_; }

    // The recording that holds Momento: the latest one starting at or before it within the same hour of
    // the same day (of equal starts, the first listed). FileName is cleared first; when the month folder is
    // missing FileStart and FileCount stay as they were. FileCount gets the number of recordings seen in
    // the month folder tree. Names that are no moment are skipped, and logged when the month is listed.
    void FindRecordingFile(const QDateTime &Momento, QString &FileName, QDateTime &FileStart, int &FileCount);

    // The recordings that start strictly between two moments, in order of start; of equal starts the
    // first listed, as the lookup takes it.
    QList<Grabacion> GrabacionesEntre(const QDateTime &Desde, const QDateTime &Hasta);

    // The recording that goes on where Current ends (CurrentSeconds long): the first one that starts after
    // Current and no later than a second after its end, as a clip joins them. False when the archive has
    // none there or it does not open.
    bool NextRecording(const Grabacion &Current, double CurrentSeconds, Grabacion &Next);

    // The recording that Current goes on from: the last one that starts within the day before Current and
    // reaches to within a second of Current's start. False when the archive has none or it does not open.
    bool PreviousRecording(const Grabacion &Current, Grabacion &Previous);

    // GetAudioDuration of any audio file, measured again only when the file changed since the last time.
    void GetAudioDuration(const QString &FileName, double &Seconds, QString &Error);

private:
    // One month folder as listed: its recordings in order of start (of equal starts, in the order listed)
    // and how many .m4a files it holds, names that are no moment included.
    struct Mes {
        bool existe = false;
        int archivos = 0;
        std::vector<Grabacion> porInicio;
    };
    struct Duracion {
        qint64 bytes = -1;  // -1: no such file
        QDateTime modificado;
        double segundos = 0;
        QString error;
    };

    // The month of Dia, listed on first use.
    const Mes &MesDe(const QDate &Dia);

    QString root_;
    QString rootConDiagonal_;
    std::map<QDate, Mes> meses_;           // by the first day of the month
    QHash<QString, Duracion> duraciones_;  // by file name as asked
};

// One lookup on its own: lists the month folder for it alone (see IndiceGrabaciones::FindRecordingFile).
void FindRecordingFile(const QString &Root, const QDateTime &Momento, QString &FileName, QDateTime &FileStart,
                       int &FileCount);

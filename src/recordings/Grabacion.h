#pragma once
// One recording of the air logger's archive. Below the Estación's root folder lies one folder per month
// ("2012 01"), holding (at any depth) .m4a files whose names end in YYYYMMDD?HHNNSS.m4a, the moment the
// recording starts.

#include <QDateTime>
#include <QString>

// One recording of the archive with the start moment its name gives.
struct Grabacion {
    QString Archivo;
    QDateTime Inicio;
};

// How far apart the end of one recording and the start of the next may be for the two to follow one
// another: joined, the clock of every second after the join is off by that much.
constexpr qint64 HolguraEntreGrabacionesMs = 1000;

// The month folder name of a moment: "yyyy MM".
QString CarpetaMes(const QDateTime &Momento);

// The start moment written in the last 19 characters of a recording's name; throws EConvertError when
// those characters do not hold a valid date and time.
QDateTime InicioDeGrabacion(const QString &FileName);

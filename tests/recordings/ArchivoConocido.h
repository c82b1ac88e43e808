#pragma once
// A month of a recording archive whose truth is known, made at run time with Debian's ffmpeg: hours whole,
// short, missing, unreadable (garbage, cut off), overlapping, and dead air at known moments (digital
// silence and low noise, one stretch running from one recording into the next, one too short to count,
// and a quiet passage that is no dead air). Recordings are 8 kHz mono AAC joined without re-encoding
// from pieces of whole frames (64 s at most, each encoded once), so an hour costs little to make.

#include "recordings/MesArchivo.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace ArchivoConocido {

// The month made: March 2026, its recordings on the 1st only.
QDate Mes();

struct HoraEsperada {
    int hora = 0;  // of 1 March
    EstadoHora estado = EstadoHora::Falta;
    double segundosCubiertos = 0;
};
// Every hour of 1 March that holds a recording; every other hour of the month is missing.
QList<HoraEsperada> Horas();

struct SilencioEsperado {
    QDateTime inicio;
    double segundos = 0;
};
QList<SilencioEsperado> Silencios();

// Makes the archive below Raiz (its month folder "2026 03"), with the pieces kept in Piezas (made once
// per folder). Returns an error text, empty on success.
QString Construye(const QString &Raiz, const QString &Piezas);

// The file of the recording that starts at that hour of 1 March (as named in the archive).
QString Archivo(const QString &Raiz, int Hora, int Minuto = 0);

}  // namespace ArchivoConocido

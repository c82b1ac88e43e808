#pragma once
// A month of one Estación's recording archive as the clerk needs to see it: each hour's recording
// (present, short, missing, unreadable or overlapping another) and every stretch of dead air, built from
// what the decoding of each recording found. Moments are wall-clock values without a zone.

#include "recordings/AnalisisGrabacion.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

enum class EstadoHora {
    Presente,  // recorded whole
    Corta,     // recorded in part: less than its hour
    Falta,     // no recording covers any of it
    Ilegible,  // a recording that starts in it cannot be decoded (or only in part)
    Encimada,  // two recordings cover the same seconds of it
};

// The state's name as the command line writes it: "presente", "corta", "falta", "ilegible", "encimada".
QString NombreEstadoHora(EstadoHora Estado);

// One recording of the month and what its decoding found.
struct GrabacionEscaneada {
    QString archivo;
    QDateTime inicio;  // from its name
    AnalisisGrabacion analisis;
};

struct SilencioArchivo {
    QDateTime inicio;  // to the millisecond
    double segundos = 0;
    QString archivo;  // the recording it starts in
};

struct HoraArchivo {
    QDateTime inicio;
    EstadoHora estado = EstadoHora::Falta;
    bool pendiente = false;        // not over yet: nothing is judged
    double segundosCubiertos = 0;  // of its 3600
    double segundosSilencio = 0;   // dead air within it
    QStringList archivos;          // the recordings that cover it or start in it
    QString motivo;                // why a recording of it is unreadable
};

struct MesArchivo {
    QDate mes;  // its first day
    bool carpetaExiste = false;
    bool completo = true;              // false when the scan was cancelled: the figures are partial
    QList<HoraArchivo> horas;          // every hour of the month, in order: day × 24 + hour
    QList<SilencioArchivo> silencios;  // in order of start

    // The hour that starts at Momento's hour, or null outside the month.
    const HoraArchivo *Hora(const QDateTime &Momento) const;
    int HorasConEstado(EstadoHora Estado) const;  // of the hours already over
    double MinutosSilencio() const;
    // Every hour already over recorded whole and no dead air.
    bool Entero() const;
    // The month's totals in one line: "Faltan 3 horas, 1 corta, 1 ilegible, 0 encimadas; 2 tramos de
    // silencio (4.5 min)".
    QString Resumen() const;
};

// Two recordings overlap, and a recording falls short of its hour, only by more than this.
constexpr double HolguraArchivoSegundos = 1.0;

// The month that starts on Mes's first day, from its recordings; the hours that start at or after Ahora
// stay pending, as does the one still running.
MesArchivo ArmaMesArchivo(const QDate &Mes, const QList<GrabacionEscaneada> &Grabaciones,
                          const ParametrosSilencio &Parametros, const QDateTime &Ahora);

#pragma once
// The reconciliation of an order (pauta) with what aired: for each order line and each day it covers,
// how many spots were ordered and how many of them aired in band, aired that day at another hour, aired too
// short ("incompleto"), or are missing, and how many aired beyond the order. Each airing serves one ordered
// slot at most; where the bands of a key's lines overlap, the airings are assigned so that the most ordered
// slots are delivered in band.

#include "pauta/Pauta.h"
#include "verify/VerificaAire.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One logged airing, as the report lists it.
struct Transmision {
    QDateTime fecha;                   // logged start
    std::optional<qint64> duracionMs;  // logged length; none when the log has none
    QString clave;
    QString titulo;
    std::optional<EstadoAire> aire;  // the airing check's status, when it ran
    QString textoAire;               // the check's result as the user reads it
};

// What became of an airing of an ordered key.
enum class DestinoTransmision {
    EnFranja,       // serves an ordered slot, in band
    FueraDeFranja,  // serves an ordered slot of its day, at another hour
    Incompleta,     // serves an ordered slot, but is more than 1 s shorter than the ordered length
    Extra,          // beyond what was ordered for its day
    NoVerificada,   // the airing check ran and did not hear it: it delivers nothing
};

// "En franja", "Fuera de franja", "Incompleto", "Extra", "No verificado".
QString TextoDestino(DestinoTransmision Destino);

struct CifrasPauta {
    int ordenados = 0;
    int enFranja = 0;
    int fueraDeFranja = 0;
    int incompletos = 0;
    int faltantes = 0;  // ordered slots no airing served
    int extra = 0;
    int noVerificados = 0;
    CifrasPauta &operator+=(const CifrasPauta &Otras);
    // The figures in the order of Titulos(), and their names as the user reads them: "Ordenados", "En
    // franja", "Fuera de franja", "Incompletos", "Faltantes", "Extra", "No verificados".
    QList<int> Valores() const;
    static QStringList Titulos();
    // Every ordered slot aired in band and in full.
    bool Cumplida() const { return enFranja == ordenados; }
    // The outcomes after the ordered count, as the summaries write them: "2 en franja, 1 fuera de franja,
    // 0 incompletos, 1 faltantes; 3 extra; 0 no verificados."
    QString TextoResultados() const;
};

struct TransmisionAsignada {
    int transmision = 0;  // index in the reconciled airings
    DestinoTransmision destino = DestinoTransmision::Extra;
};

// One order line on one day.
struct DiaConciliado {
    int linea = 0;  // index in the order's lines
    QDate dia;
    CifrasPauta cifras;
    QList<TransmisionAsignada> transmisiones;  // the airings of this line and day, in the order they aired
};

struct TotalPauta {
    QString anunciante;
    QString orden;  // empty in an advertiser's total
    CifrasPauta cifras;
};

struct ResultadoConciliacion {
    Pauta pauta;
    QDate desde;
    QDate hasta;
    bool soloVerificadas = false;      // only airings heard in the recording delivered
    QList<Transmision> transmisiones;  // as given
    QList<DiaConciliado> dias;         // by order line, then by day
    QList<CifrasPauta> porLinea;       // one per order line
    QList<TotalPauta> porOrden;        // in the order they first appear in the file
    QList<TotalPauta> porAnunciante;
    CifrasPauta total;

    // The line days with missing slots, which a make-good must cover.
    QList<const DiaConciliado *> Faltantes() const;
};

namespace Conciliacion {

// Reconciles the days from Desde to Hasta of Pauta with Transmisiones (any keys, in the order they aired;
// keys compared without regard to case or surrounding blanks). With SoloVerificadas an airing delivers only
// when the airing check heard it.
ResultadoConciliacion Concilia(const Pauta &Pauta, const QList<Transmision> &Transmisiones, const QDate &Desde,
                               const QDate &Hasta, bool SoloVerificadas);

// A key as the order and the log are matched: without regard to case or surrounding blanks.
QString ClaveComparable(const QString &Clave);

// Whether the airing check ran on any airing of an ordered key.
bool HayVerificacion(const Pauta &Pauta, const QList<Transmision> &Transmisiones);

}  // namespace Conciliacion

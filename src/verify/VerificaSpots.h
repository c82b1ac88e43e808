#pragma once
// The airing check of a report's ticked spots: each spot's own audio is found by the name in its logged
// `Archivo` in the Estación's spot folder (indexed once per batch), or, failing that, in the reference
// chosen by hand for its key; then each is checked against the Estación's recordings, with progress and
// Cancelar. A service: it asks through the prompts module and shows progress through the six progress
// functions.

#include "verify/VerificaAire.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

class IndiceAudios;

struct SpotAVerificar {
    QDateTime fecha;        // logged start
    qint64 duracionMs = 0;  // logged length (0: the reference's)
    QString clave;
    QString archivo;  // as the automation logged it; may be empty
};

struct LoteVerificacion {
    QString rutaGrabex;
    QString rutaAudios;  // the Estación's spot folder; may be empty
    QList<SpotAVerificar> spots;
    QHash<QString, QString> *manuales;  // reference chosen by hand per key, kept by the caller for the run
    int ventanaSegundos = 30;
};

// Checks the spots in order; Resultado is called after each one (index in Lote.spots, its result).
// Returns false when the user cancelled (the spots after that one are not checked).
bool VerificaSpots(const LoteVerificacion &Lote,
                   const std::function<void(int, const ResultadoVerificacion &)> &Resultado);

// The reference of one spot: its logged file in the index, else the key's hand-chosen file (asked for once
// per key when missing; a cancelled choice is remembered as none). Empty with the reason in Motivo when
// there is none.
QString ReferenciaDelSpot(const SpotAVerificar &Spot, const IndiceAudios &Indice, QHash<QString, QString> &Manuales,
                          QString &Motivo);

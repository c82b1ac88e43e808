#pragma once
// The airing check of a report's spots. Each spot's own audio comes, in this order, from a folder of files
// named by key given for one run (it then stands alone), the spot library's versions of its key, or the
// file the automation logged, found by name in the Estación's spot folder; every version goes to the check,
// which names the one heard. A key with none of them is "without reference audio"; where a user is there to answer (the
// report window) the check first offers to pick the key's file and add it to the library. Then each spot is checked
// against the Estación's recordings, with progress and Cancelar. A service: it asks through the prompts module and
// shows progress through the six progress functions.

#include "verify/BibliotecaSpots.h"
#include "verify/IndiceAudios.h"
#include "verify/VerificaAire.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

struct SpotAVerificar {
    QDateTime fecha;        // logged start
    qint64 duracionMs = 0;  // logged length (0: the reference's)
    QString clave;
    QString archivo;  // as the automation logged it; may be empty
};

struct LoteVerificacion {
    QString rutaGrabex;
    QString rutaAudios;                     // the Estación's spot folder; may be empty
    int estacionId = -1;                    // the Estación, for its versions in the library
    BibliotecaSpots *biblioteca = nullptr;  // the spot library; none: not used
    QString carpetaSpots;                   // files named by key (CM-PAN.wav), used instead of everything else
    bool ofreceAgregar = false;             // asks for the audio of a key without one, to add it to the library
    QList<SpotAVerificar> spots;
    int ventanaSegundos = 30;
};

// Where a batch finds each spot's own audio: the folders are listed once, the library read once, and a key
// without audio is offered once.
class ReferenciasDelLote {
public:
    explicit ReferenciasDelLote(const LoteVerificacion &Lote);

    // The versions that may be the spot's own audio (each knows whether it is valid on a day); empty when
    // the key has none. Error says why there are none to use though the key has some: a library copy that
    // changed or went missing (what it held is no longer known), or a file picked that could not be added.
    QList<VersionSpot> DelSpot(const SpotAVerificar &Spot, QString &Error);

private:
    const QList<VersionSpot> &DeLaBiblioteca(const QString &Clave);
    VersionSpot OfreceAgregar(const SpotAVerificar &Spot, QString &Error);

    const LoteVerificacion &lote_;
    IndiceAudios audios_;
    QHash<QString, QString> porClave_;               // case-folded key -> file of carpetaSpots
    QHash<QString, QList<VersionSpot>> biblioteca_;  // case-folded key -> its versions
    QHash<QString, QString> danadas_;                // case-folded key -> why a copy of it cannot serve
    QSet<QString> ofrecidas_;                        // case-folded keys already offered
};

// Checks the spots in order; Resultado is called after each one (index in Lote.spots, its result).
// Returns false when the user cancelled (the spots after that one are not checked).
bool VerificaSpots(const LoteVerificacion &Lote,
                   const std::function<void(int, const ResultadoVerificacion &)> &Resultado);

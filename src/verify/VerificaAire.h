#pragma once
// The airing check: was a spot's own audio heard in the off-air recording around the moment the
// automation logged it? A service without windows: the report window, the command line and the tests call
// it alike. One VerificadorAire serves a whole run: each reference file is decoded once, however many
// spots use it, and each recording archive is indexed once.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <map>
#include <optional>

#include "recordings/IndiceGrabaciones.h"
#include "verify/HuellaAudio.h"

enum class EstadoAire {
    Verified,      // at least 90 % of the spot heard, in order
    Partial,       // it started, but less than 90 % was heard
    NotFound,      // not heard in the window
    NoRecording,   // no recording covers the logged interval
    WrongVersion,  // a version of the key not valid on the airing's date was heard (named in version)
    NoReference,   // the key has no audio to compare with: nothing to check, not an error
    Error,         // the check could not run: the reason is in Mensaje (bad reference, bad arguments)
};

// "verified", "partial", "not_found", "no_recording", "wrong_version", "no_reference", "error".
QString NombreEstado(EstadoAire Estado);

// One audio file of a key. A campaign may hold several (a new closing line, a price change); the one
// meant for an airing is the one valid on its date.
struct VersionReferencia {
    QString nombre;        // how the user knows it
    QString archivo;       // its audio file
    bool esperada = true;  // valid on the airing's date
};

struct SolicitudVerificacion {
    QString rutaGrabaciones;   // the Estación's recording archive (RutaGrabex)
    QString referencia;        // the spot's own audio file, when versiones is empty
    QDateTime momento;         // logged start
    qint64 duracionMs = 0;     // logged length; 0 or less: the longest version's length
    int ventanaSegundos = 30;  // how far before the start and after the end to look
    // Every version of the key; each is tried, and the one heard is named. Empty: referencia alone, as
    // the expected version. Neither: the status NoReference.
    QList<VersionReferencia> versiones = {};
};

struct ResultadoVerificacion {
    EstadoAire estado = EstadoAire::Error;
    std::optional<double> desplazamiento;  // s from the logged start to where it starts; verified or partial only
    double cobertura = 0;                  // share of the spot heard, 0..1
    double confianza = 0;                  // 0..1
    QString mensaje;                       // the reason of an error, or a note (an unreadable recording)
    QString version;                       // the name of the version heard (verified, partial, wrong_version)
    double escala = 1;                     // how fast it aired: 1.03 = 3 % faster than its file
};

// What the user reads about a result: "Verificado (+1.24 s)", "Parcial 45 % (+0.20 s)", "No encontrado",
// "Sin grabación", "No coincide la versión", "Sin audio de referencia", or "Error: " + the reason.
QString TextoVerificacion(const ResultadoVerificacion &Resultado);

class VerificadorAire {
public:
    ResultadoVerificacion Verifica(const SolicitudVerificacion &Solicitud);

    // How many reference files were decoded so far (each once, while it stays unchanged).
    int ReferenciasLeidas() const { return int(referencias_.size()); }

    // The share of the spot that must be heard for `verified`.
    static constexpr double kCoberturaVerificada = 0.9;

private:
    struct Referencia {
        HuellaAudio huella;
        double segundos = 0;
        QString error;  // why it cannot serve as a reference
    };
    const Referencia &LeeReferencia(const QString &Archivo);
    IndiceGrabaciones &Grabaciones(const QString &RutaGrabaciones);

    QHash<QString, Referencia> referencias_;            // by absolute path, size and modification time
    std::map<QString, IndiceGrabaciones> grabaciones_;  // by the archive folder as asked
};

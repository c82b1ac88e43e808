#pragma once
// The Constancia de transmisión: the statement, for an advertiser or agency, of the airings of a period with
// their proof clips. Each Constancia is a folder of its own under the destination, named from the Estación,
// the key (or "todas") and the period, holding the PDF (letter size, landscape, in Spanish), the same table
// as CSV, a copy of every clip in "fidelos/" and the manifest SHA256SUMS. The folder appears whole or not at
// all.
//
// What the document attests follows each row's airing check and never says more: rows heard in the off-air
// recording are stated as heard, rows never checked as logged by the automation, and every other outcome of
// the check (not found, partial, no recording, an error, any status the check may add) is listed under
// "Observaciones" with its status, outside the sentence that says what aired.

#include "pauta/Conciliacion.h"
#include "platform/Errors.h"
#include "verify/VerificaAire.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// Where a row stands in the attestation.
enum class GrupoConstancia {
    Verificada,   // heard in the off-air recording
    Registrada,   // never checked: stated as logged by the automation
    Observacion,  // checked and not confirmed, whatever the status
};

struct RenglonConstancia {
    QDateTime fecha;                   // when it aired
    std::optional<qint64> duracionMs;  // aired length, signed; none when the log has none
    QString clave;
    QString titulo;
    std::optional<EstadoAire> estado;                        // the airing check's status; none: not checked
    QString verificacion = QStringLiteral("Sin verificar");  // the check's result as the user reads it
    QString fidelo;     // the clip's path inside the Constancia's folder ("fidelos/..."); empty without one
    QString origen;     // where the clip was found (the batch's folder); empty without one
    QString sha256;     // the clip's SHA-256 in hex; empty without a clip
    QString sinFidelo;  // why the row has no clip; empty with one
    QDateTime entrada;  // the clip's in and out: the airing widened by the margin; invalid without a clip
    QDateTime salida;

    GrupoConstancia Grupo() const;
};

// The Estación as the document names it.
struct IdentidadEstacion {
    QString nombre;
    QString nombreLegal;  // the holder of the concession
    QString siglas;       // call sign
    QString frecuencia;   // frequency and band
    QString domicilio;
    QString zonaHoraria;  // IANA name of the zone the times are in
};

// What the user adds when issuing: for whom and under which order or contract.
struct EmisionConstancia {
    QString anunciante;
    QString orden;
    int margenSegundos = 40;  // the clips' margin before the start and after the end
};

struct DatosConstancia {
    QString estacion;  // the Estación's name, as the report names it
    IdentidadEstacion identidad;
    EmisionConstancia emision;
    QDate desde;
    QDate hasta;
    QString clave;       // empty: every key
    QDateTime generada;  // wall-clock moment of writing
    QString version;     // program version
    QList<RenglonConstancia> renglones;
    int transmisionesPeriodo = 0;  // airings of the period the rows were chosen from
    // A Constancia made with an order shows, after the airings, how the order was fulfilled.
    std::optional<ResultadoConciliacion> pauta;

    // Whether the period had not ended when the Constancia was made.
    bool PeriodoAbierto() const;
};

// What to do when the destination already holds this Constancia (the same folder name).
enum class SiExisteConstancia {
    Falla,          // refuse: EConstanciaExistente
    Reemplaza,      // the new one takes the folder's place; the earlier one is removed
    ConservaAmbas,  // the new one goes into "<name> (2)", "(3)", ...
};

FIDELOS_ERROR_CLASS(EConstanciaExistente, EInOutError)

class CertificadoEstacion;

// A Constancia written into its folder.
struct ConstanciaEscrita {
    QString carpeta;  // its folder, absolute
    QString pdf;      // absolute paths of its files
    QString csv;
    QString sumas;
    QString huella;     // the package's fingerprint: SHA-256 of SHA256SUMS, lower-case hex
    QString huellaPdf;  // SHA-256 of the PDF as written
};

namespace Constancia {

// Fills each row's clip: the clip the batch wrote for it into Carpeta (NombreFidelo) when that file exists
// there, with its SHA-256 and in and out times (MargenSegundos around the airing); a row without one gets
// the reason.
void AsignaFidelos(QList<RenglonConstancia> &Renglones, const QString &Carpeta, const QString &Estacion,
                   int MargenSegundos);

// The Constancia of Renglones (chosen among TransmisionesPeriodo airings) for a report of Identidad (from
// Desde to Hasta, Clave or every key), the clips taken from Carpeta: generated now by this version.
DatosConstancia Prepara(const IdentidadEstacion &Identidad, const EmisionConstancia &Emision, const QDate &Desde,
                        const QDate &Hasta, const QString &Clave, QList<RenglonConstancia> Renglones,
                        int TransmisionesPeriodo, const QString &Carpeta);

// The folder's name: "Constancia_<Estación>_<clave or todas>_<desde>_<hasta>" (dates yyyy-MM-dd). The PDF
// and the CSV inside take the same name.
QString NombreCarpeta(const QString &Estacion, const QString &Clave, const QDate &Desde, const QDate &Hasta);
QString NombreCarpeta(const DatosConstancia &Datos);

// Whether Destino already holds this Constancia's folder.
bool Existe(const DatosConstancia &Datos, const QString &Destino);

// What to do when Destino already holds this Constancia, asked: "Reemplazar", "Conservar ambos" or
// "Cancelar" (nullopt). Falla, without asking, when it does not hold it.
std::optional<SiExisteConstancia> PreguntaSiExiste(const DatosConstancia &Datos, const QString &Destino);

// Writes the Constancia into its folder under Destino: everything is written into a hidden folder first and
// moved into place at the end, so an error or a cancel leaves Destino as it was. Cancelado is asked before
// the move: when it answers true nothing appears and nullopt is returned. With Certificado the PDF carries
// the station's signature and SHA256SUMS.p7s signs the manifest (FirmaDigital). EConstanciaExistente when the
// folder exists and SiExiste says Falla; EInOutError when a file cannot be read or written.
std::optional<ConstanciaEscrita> Escribe(const DatosConstancia &Datos, const QString &Destino,
                                         SiExisteConstancia SiExiste, const std::function<bool()> &Cancelado = {},
                                         const CertificadoEstacion *Certificado = nullptr);

// The length as every window shows it (FormatSettings::TextoDuracion); empty when unknown.
QString TextoDuracion(const std::optional<qint64> &Ms);

}  // namespace Constancia

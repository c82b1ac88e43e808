#pragma once
// The Constancia de transmisión: the statement, for an advertiser or agency, of every airing of a period
// with its proof clip. Written into one folder as a PDF (letter size, in Spanish), the same table as CSV,
// and SHA256SUMS over the clips, the CSV and the PDF; all three appear together or not at all.

#include "pauta/Conciliacion.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct RenglonConstancia {
    QDateTime fecha;                   // when it aired
    std::optional<qint64> duracionMs;  // aired length, signed; none when the log has none
    QString clave;
    QString titulo;
    QString verificacion = QStringLiteral("Sin verificar");  // the airing check's status, with the offset
    QString fidelo;  // clip file name inside the folder; empty when there is none
    QString sha256;  // the clip's SHA-256 in hex; empty without a clip
};

struct DatosConstancia {
    QString estacion;
    QDate desde;
    QDate hasta;
    QString clave;       // empty: every key
    QDateTime generada;  // wall-clock moment of writing
    QString version;     // program version
    QList<RenglonConstancia> renglones;
    // A Constancia made with an order shows, after the airings, how the order was fulfilled.
    std::optional<ResultadoConciliacion> pauta;
};

struct ArchivosConstancia {
    QString pdf;
    QString csv;
    QString sumas;
};

namespace Constancia {

// Fills each row's clip: the clip the batch writes for it into Carpeta (NombreFidelo) when that file
// exists there, with its SHA-256.
void AsignaFidelos(QList<RenglonConstancia> &Renglones, const QString &Carpeta, const QString &Estacion);

// The Constancia of Renglones for a report of Estacion (from Desde to Hasta, Clave or every key) to be
// written into Carpeta: generated now by this version, each row with its clip in Carpeta.
DatosConstancia Prepara(const QString &Estacion, const QDate &Desde, const QDate &Hasta, const QString &Clave,
                        QList<RenglonConstancia> Renglones, const QString &Carpeta);

// The names of the Constancia's files in Carpeta: Constancia_<Estación>_<desde>_<hasta>[_<clave>].pdf
// and .csv, and SHA256SUMS.
ArchivosConstancia Nombres(const DatosConstancia &Datos, const QString &Carpeta);

// Writes the three files. Cancelado is asked before the files take their final names: when it answers
// true nothing is renamed and false is returned. EInOutError when a file cannot be written; the
// previous Constancia then stays as it was.
bool Escribe(const DatosConstancia &Datos, const QString &Carpeta, const std::function<bool()> &Cancelado = {});

// The length as every window shows it (FormatSettings::TextoDuracion); empty when unknown.
QString TextoDuracion(const std::optional<qint64> &Ms);

}  // namespace Constancia

/*
 * Writes a month of the recordings archive as text, either one JSON object per line or CSV. Both
 * formats hand a pair of writers to Recorre, which fixes the order of the records and where they
 * stop, so the two outputs hold the same hours and silences. Times are rounded to milliseconds in
 * both.
 */
#include "cli/FormatoArchivo.h"

#include "constancia/Csv.h"
#include "recordings/MesArchivo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <functional>

namespace {

// Rounds to the nearest millisecond instead of cutting: 2.0006 s gives 2001.
qint64 Ms(double Segundos) { return qint64(std::llround(Segundos * 1000)); }

// Calls the writers in order of time: each hour already over, then the stretches that start in it.
void Recorre(const MesArchivo &Mes, const std::function<void(const HoraArchivo &)> &AlaHora,
             const std::function<void(const SilencioArchivo &)> &AlSilencio)
{
    // Advances through the silences once across all hours, which relies on both lists being in
    // order of time.
    qsizetype siguiente = 0;
    for (const HoraArchivo &hora : Mes.horas) {
        // Stops at the first pending hour rather than skipping it, so later hours and the silences
        // not yet written are left out too.
        if (hora.pendiente)
            break;
        AlaHora(hora);
        const QDateTime fin = hora.inicio.addSecs(3600);
        // A silence belongs to the hour in which it starts and is not split: one of 30 s from
        // 10:59:50 follows the hour of 10:00, while one starting exactly at 11:00:00 waits for the
        // next hour.
        for (; siguiente < Mes.silencios.size() && Mes.silencios[siguiente].inicio < fin; ++siguiente)
            AlSilencio(Mes.silencios[siguiente]);
    }
}

// The compact form has no line breaks, which keeps each record on one line. QJsonObject sorts its
// keys, so the order in which they are inserted does not show in the output.
QString Linea(const QJsonObject &Objeto)
{
    return QString::fromUtf8(QJsonDocument(Objeto).toJson(QJsonDocument::Compact)) + QLatin1Char('\n');
}

// Seconds with three decimals as a JSON number.
double Redondeado(double Segundos) { return double(Ms(Segundos)) / 1000; }

}  // namespace

namespace FormatoArchivo {

QString Jsonl(const QString &Estacion, const MesArchivo &Mes)
{
    QString texto;
    Recorre(
        Mes,
        [&](const HoraArchivo &hora) {
            QJsonObject objeto{{QStringLiteral("Tipo"), QStringLiteral("hora")},
                               {QStringLiteral("Estacion"), Estacion},
                               {QStringLiteral("Inicio"), Csv::FechaIso(hora.inicio)},
                               {QStringLiteral("Estado"), NombreEstadoHora(hora.estado)},
                               {QStringLiteral("Segundos"), Redondeado(hora.segundosCubiertos)},
                               {QStringLiteral("Silencio"), Redondeado(hora.segundosSilencio)},
                               {QStringLiteral("Archivos"), QJsonArray::fromStringList(hora.archivos)}};
            // The key is absent when there is no reason, whereas the CSV keeps an empty column.
            if (!hora.motivo.isEmpty())
                objeto.insert(QStringLiteral("Motivo"), hora.motivo);
            texto += Linea(objeto);
        },
        [&](const SilencioArchivo &silencio) {
            // The single file goes in an array so that "Archivos" has the same type in both kinds
            // of record.
            texto += Linea({{QStringLiteral("Tipo"), QStringLiteral("silencio")},
                            {QStringLiteral("Estacion"), Estacion},
                            {QStringLiteral("Inicio"), Csv::FechaIso(silencio.inicio)},
                            {QStringLiteral("Segundos"), Redondeado(silencio.segundos)},
                            {QStringLiteral("Archivos"), QJsonArray{silencio.archivo}}});
        });
    return texto;
}

QString Csv(const QString &Estacion, const MesArchivo &Mes, bool ConEncabezado)
{
    // Leaving out the header lets a caller join several texts under one. Inside this function
    // "Csv::" still means the helpers of Csv.h, because a name before "::" is not looked up among
    // functions.
    QString texto =
        ConEncabezado ? Csv::Registro({QStringLiteral("Tipo"), QStringLiteral("Estacion"), QStringLiteral("Inicio"),
                                       QStringLiteral("Estado"), QStringLiteral("Segundos"), QStringLiteral("Silencio"),
                                       QStringLiteral("Archivos"), QStringLiteral("Motivo")})
                      : QString();
    Recorre(
        Mes,
        [&](const HoraArchivo &hora) {
            texto += Csv::Registro({QStringLiteral("hora"), Estacion, Csv::FechaIso(hora.inicio),
                                    NombreEstadoHora(hora.estado), Csv::Segundos(Ms(hora.segundosCubiertos)),
                                    Csv::Segundos(Ms(hora.segundosSilencio)), hora.archivos.join(QStringLiteral("; ")),
                                    hora.motivo});
        },
        [&](const SilencioArchivo &silencio) {
            // Fills the same eight columns as an hour, with Estado, Silencio and Motivo empty; a
            // column added to the header must be added to both records.
            texto += Csv::Registro({QStringLiteral("silencio"), Estacion, Csv::FechaIso(silencio.inicio), QString(),
                                    Csv::Segundos(Ms(silencio.segundos)), QString(), silencio.archivo, QString()});
        });
    return texto;
}

}  // namespace FormatoArchivo

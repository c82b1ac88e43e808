/*
 * Gathers the moment, length, Clave and audio file of chosen report rows. FilasConAudio picks the
 * rows; SpotsAVerificar reads their dates and IDs and gets the files from LeeArchivosSpots, which
 * joins table and ID into the same text as ArchivoClave. The two must change together or no file
 * is found.
 */
#include "reports/ArchivosSpots.h"

#include "db/DataSet.h"
#include "db/NvkDBUtils.h"
#include "db/NvkZQuery.h"
#include "reports/ConsultaReporte.h"
#include "reports/EstructuraBDOndara.h"

#include <QMap>
#include <QStringList>
#include <algorithm>

QString ArchivoClave(const QDateTime &Fecha, int ID)
{
    return TablaReportes(Fecha) + QLatin1Char('|') + QString::number(ID);
}

QHash<QString, QString> LeeArchivosSpots(NvkConnection &Conexion, const QList<std::pair<QDateTime, int>> &Filas)
{
    // Grouping by table needs one query per table instead of one per row. A table enters the map
    // only with an ID, so the IN list is never empty, and no rows means no query.
    QMap<QString, QStringList> idsPorTabla;
    for (const auto &[fecha, id] : Filas)
        idsPorTabla[TablaReportes(fecha)] << QString::number(id);
    QHash<QString, QString> archivos;
    for (auto tabla = idsPorTabla.cbegin(); tabla != idsPorTabla.cend(); ++tabla) {
        const auto query = AbreQry(&Conexion, QStringLiteral("SELECT ID, Archivo FROM %1 WHERE ID IN (%2)")
                                                  .arg(tabla.key(), tabla.value().join(QLatin1Char(','))));
        for (query->first(); !query->eof(); query->next())
            archivos.insert(tabla.key() + QLatin1Char('|') + query->value(QStringLiteral("ID")).toString(),
                            query->value(QStringLiteral("Archivo")).toString());
    }
    return archivos;
}

QList<int> FilasConAudio(const DataSet &Reporte, const std::function<bool(int)> &Incluye)
{
    // The gap rows carry a negative ID.
    const int id = Reporte.fieldIndex(QStringLiteral("ID"));
    QList<int> filas;
    for (int row = 0; row < Reporte.recordCount(); ++row) {
        // An empty Incluye accepts every row that is not a gap.
        if (Reporte.value(row, id).toInt() >= 0 && (!Incluye || Incluye(row)))
            filas << row;
    }
    return filas;
}

QList<SpotAVerificar> SpotsAVerificar(const DataSet &Reporte, const QList<int> &Filas, NvkConnection &Conexion)
{
    const int fecha = Reporte.fieldIndex(QStringLiteral("Fecha"));
    const int id = Reporte.fieldIndex(QStringLiteral("ID"));
    const int clave = Reporte.fieldIndex(QStringLiteral("Clave"));
    QList<std::pair<QDateTime, int>> claves;
    // Stays parallel to Filas, so index i below is the same row in both.
    for (int row : Filas)
        claves.append({Reporte.value(row, fecha).toDateTime(), Reporte.value(row, id).toInt()});
    const QHash<QString, QString> archivos = LeeArchivosSpots(Conexion, claves);
    QList<SpotAVerificar> spots;
    for (int i = 0; i < Filas.size(); ++i) {
        // A missing or negative duration becomes 0. A spot whose file was not found is still
        // added, with an empty name, so the result keeps one entry per row in the order of Filas.
        const qint64 duracion = ConsultaReporte::DuracionAireMs(Reporte, Filas[i]).value_or(0);
        spots.append({claves[i].first, std::max<qint64>(duracion, 0), Reporte.value(Filas[i], clave).toString(),
                      archivos.value(ArchivoClave(claves[i].first, claves[i].second))});
    }
    return spots;
}

#include "reports/ArchivosSpots.h"

#include "db/NvkDBUtils.h"
#include "db/NvkZQuery.h"
#include "reports/EstructuraBDOndara.h"

#include <QMap>
#include <QStringList>

QString ArchivoClave(const QDateTime &Fecha, int ID)
{
    return TablaReportes(Fecha) + QLatin1Char('|') + QString::number(ID);
}

QHash<QString, QString> LeeArchivosSpots(NvkConnection &Conexion, const QList<std::pair<QDateTime, int>> &Filas)
{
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

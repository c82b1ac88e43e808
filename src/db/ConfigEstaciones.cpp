#include "db/ConfigEstaciones.h"

#include "db/NvkDBUtils.h"
#include "platform/Errors.h"

#include <QFileInfo>

namespace ConfigEstaciones {

void Conecta(NvkConnection &Db, const QString &Path)
{
    if (!QFileInfo::exists(Path))
        throw EDatabaseError(QStringLiteral("No existe la base de datos de configuración %1").arg(Path));
    Db.setProtocol(QStringLiteral("sqlite-3"));
    Db.setDatabase(Path);
    Db.connect();
}

QString LeeCampo(NvkConnection *Db, int ID, const QString &Column)
{
    const auto query =
        AbreQry(Db, QStringLiteral("SELECT ID, %1 FROM Estaciones WHERE ID = %2").arg(Column, QString::number(ID)));
    if (query->isEmpty())
        return QString();
    return query->value(Column).toString();
}

bool TieneCampo(NvkConnection *Db, const QString &Column)
{
    const auto columnas = AbreQry(Db, QStringLiteral("PRAGMA table_info(Estaciones)"));
    for (columnas->first(); !columnas->eof(); columnas->next()) {
        if (columnas->value(QStringLiteral("name")).toString().compare(Column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString SQLLista()
{
    return QStringLiteral("SELECT ID, Cast(Nombre as char(50)) as Nombre\r\n"
                          "FROM Estaciones\r\n"
                          "ORDER BY Nombre");
}

QList<Estacion> Lista(NvkConnection *Db)
{
    const auto query = AbreQry(Db, SQLLista());
    QList<Estacion> estaciones;
    for (query->first(); !query->eof(); query->next())
        estaciones.append({query->value(QStringLiteral("ID")).toInt(), query->value(QStringLiteral("Nombre")).toString()});
    return estaciones;
}

}  // namespace ConfigEstaciones

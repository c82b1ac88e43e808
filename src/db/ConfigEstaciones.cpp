/*
 * Opens the SQLite configuration file and reads, upgrades and updates its table Estaciones with
 * SQL text handed to AbreQry and EjecutaSQL. The functions keep no state of their own, so all of
 * them apart from ColumnasAgregadas and SQLLista work on the connection passed in, which Conecta
 * must have opened first. ColumnasAgregadas is the one list of later columns: ActualizaEsquema
 * adds the lacking ones from it, and LeeAjustes asks only for those present, so a file that was
 * not upgraded can still be read.
 */
#include "db/ConfigEstaciones.h"

#include "core/NvkStrings.h"
#include "db/NvkDBUtils.h"
#include "platform/Errors.h"

#include <QFileInfo>

namespace ConfigEstaciones {

void Conecta(NvkConnection &Db, const QString &Path)
{
    // This test has to come before connect(), because SQLite creates a missing file when it opens
    // it.
    if (!QFileInfo::exists(Path))
        throw EDatabaseError(QStringLiteral("No existe la base de datos de configuración %1").arg(Path));
    Db.setProtocol(QStringLiteral("sqlite-3"));
    Db.setDatabase(Path);
    Db.connect();
}

QString LeeCampo(NvkConnection *Db, int ID, const QString &Column)
{
    // Column goes into the statement as an identifier, without quoting. An empty answer can mean
    // either that no row has this ID or that the column itself is empty.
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

QStringList ColumnasAgregadas()
{
    // LeeAjustes repeats these names when it fills its fields; a name spelled differently there
    // would quietly read as empty.
    return {QStringLiteral("RutaAudios"), QStringLiteral("NombreLegal"), QStringLiteral("Siglas"),
            QStringLiteral("Frecuencia"), QStringLiteral("Domicilio"),   QStringLiteral("ZonaHoraria")};
}

bool TieneBiblioteca(NvkConnection *Db)
{
    return !AbreQry(Db,
                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'BibliotecaSpots'"))
                ->isEmpty();
}

void ActualizaEsquema(NvkConnection *Db)
{
    // Asking for ID stands for asking whether the table exists at all.
    if (!TieneCampo(Db, QStringLiteral("ID")))
        return;
    // Each addition is preceded by its own check, so running this again on an upgraded file
    // changes nothing. SQLite accepts a new NOT NULL column only with a default that is not null,
    // hence DEFAULT '', which existing rows then show.
    for (const QString &columna : ColumnasAgregadas()) {
        if (!TieneCampo(Db, columna))
            EjecutaSQL(
                Db,
                QStringLiteral("ALTER TABLE Estaciones ADD COLUMN %1 VARCHAR(200) NOT NULL DEFAULT ''").arg(columna));
    }
    if (!TieneBiblioteca(Db))
        EjecutaSQL(Db, QStringLiteral("CREATE TABLE BibliotecaSpots (\n"
                                      "  ID INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                      "  EstacionID INTEGER,\n"
                                      "  Clave VARCHAR(50) NOT NULL,\n"
                                      "  Version VARCHAR(100) NOT NULL DEFAULT '',\n"
                                      "  Archivo VARCHAR(200) NOT NULL,\n"
                                      "  Original VARCHAR(400) NOT NULL DEFAULT '',\n"
                                      "  SHA256 CHAR(64) NOT NULL,\n"
                                      "  Desde DATE,\n"
                                      "  Hasta DATE,\n"
                                      "  Nota TEXT NOT NULL DEFAULT '',\n"
                                      "  Alta DATETIME\n"
                                      ")"));
}

AjustesEstacion LeeAjustes(NvkConnection *Db, int ID)
{
    // Naming an absent column would make the whole SELECT fail, so the present ones are collected
    // first. With only RutaAudios present the list ends in "RutaGuardar, RutaAudios"; with none,
    // %1 becomes empty and no stray comma is left.
    QStringList agregadas;
    for (const QString &columna : ColumnasAgregadas()) {
        if (TieneCampo(Db, columna))
            agregadas << columna;
    }
    const auto query = AbreQry(
        Db, QStringLiteral("SELECT ID, Nombre, CabinaIP, RutaGrabex, RutaGuardar%1 FROM "
                           "Estaciones WHERE ID = %2")
                .arg(agregadas.isEmpty() ? QString() : QStringLiteral(", ") + agregadas.join(QStringLiteral(", ")),
                     QString::number(ID)));
    AjustesEstacion ajustes;
    if (query->isEmpty())
        return ajustes;
    // The contains() check keeps value() from raising for a column that was not selected.
    const auto agregada = [&](const QString &columna) {
        return agregadas.contains(columna) ? query->value(columna).toString() : QString();
    };
    ajustes.id = ID;
    ajustes.nombre = query->value(QStringLiteral("Nombre")).toString();
    ajustes.cabinaIP = query->value(QStringLiteral("CabinaIP")).toString();
    ajustes.rutaGrabex = query->value(QStringLiteral("RutaGrabex")).toString();
    ajustes.rutaGuardar = query->value(QStringLiteral("RutaGuardar")).toString();
    ajustes.rutaAudios = agregada(QStringLiteral("RutaAudios"));
    ajustes.nombreLegal = agregada(QStringLiteral("NombreLegal"));
    ajustes.siglas = agregada(QStringLiteral("Siglas"));
    ajustes.frecuencia = agregada(QStringLiteral("Frecuencia"));
    ajustes.domicilio = agregada(QStringLiteral("Domicilio"));
    ajustes.zonaHoraria = agregada(QStringLiteral("ZonaHoraria"));
    return ajustes;
}

void GuardaRutaGuardar(NvkConnection *Db, int ID, const QString &Ruta)
{
    // The two-argument arg() replaces both marks in one pass, so a path that itself contains "%2"
    // is stored unchanged. An ID without a row updates nothing and raises no error.
    EjecutaSQL(Db, QStringLiteral("UPDATE Estaciones SET RutaGuardar = %1 WHERE ID = %2")
                       .arg(CadenaSQL(Ruta), QString::number(ID)));
}

QString SQLLista()
{
    // SQLite takes char(50) as a conversion to text and does not cut the name at 50 characters.
    return QStringLiteral(
        "SELECT ID, Cast(Nombre as char(50)) as Nombre\r\n"
        "FROM Estaciones\r\n"
        "ORDER BY Nombre");
}

QList<Estacion> Lista(NvkConnection *Db)
{
    const auto query = AbreQry(Db, SQLLista());
    QList<Estacion> estaciones;
    for (query->first(); !query->eof(); query->next())
        estaciones.append(
            {query->value(QStringLiteral("ID")).toInt(), query->value(QStringLiteral("Nombre")).toString()});
    return estaciones;
}

}  // namespace ConfigEstaciones

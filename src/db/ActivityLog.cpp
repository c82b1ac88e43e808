#include "db/ActivityLog.h"

#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "core/nvkUtils.h"
#include "db/NvkDBUtils.h"
#include "db/RevisaDBMySQL.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/UserInterfaceThread.h"

#include <memory>

namespace {

const QString kTabla = QStringLiteral("ActivityLog");

bool tablaRevisada = false;

// Runs the insert and answers the new row's ID.
qint64 Inserta(NvkConnection *conexion, const QString &sql)
{
    EjecutaSQL(conexion, sql);
    return AbreQry(conexion, QStringLiteral("SELECT LAST_INSERT_ID() AS ID"))->value(QStringLiteral("ID")).toLongLong();
}

}  // namespace

bool TablaRevisada() { return tablaRevisada; }

void SetTablaRevisada(bool Valor) { tablaRevisada = Valor; }

void DefineActivityLog(TDBObjectDefinition &Definicion, const QString &Tabla)
{
    IniciaTabla(Definicion, Tabla, scID | scPrimaryKey | scTS);
    Definicion << QStringLiteral("FechaLocal datetime,") << QStringLiteral("IP varchar(200),")
               << QStringLiteral("MAC varchar(200),") << QStringLiteral("Usuario varchar(200),")
               << QStringLiteral("Accion text,") << QStringLiteral("Objeto varchar(200),")
               << QStringLiteral("IDObjeto int(11),") << QStringLiteral("Programa varchar(200),")
               << QStringLiteral("Version varchar(50),");
    TerminaTabla(Definicion);
}

void CreaActivityLog(NvkConnection *Conexion, const QString &Tabla)
{
    assertUserInterfaceThread();
    if (!Conexion)
        throw EAssertionFailed(QStringLiteral("No hay una conexión para crear la tabla %1").arg(Tabla));
    TDBObjectDefinition definicion;
    DefineActivityLog(definicion, Tabla);
    RevisaElemento(Conexion->hostName(), Conexion->database(), Settings::mysqlUser(), Settings::mysqlPassword(),
                   definicion, true);
}

qint64 RegistraActividad(NvkConnection *Conexion, const QString &Accion, const QString &Usuario, int IDObjeto,
                         const QString &Objeto)
{
    NvkConnection *conexion = Conexion ? Conexion : DefaultConnection();
    if (!conexion)
        throw EAssertionFailed(QStringLiteral("No hay una conexión para registrar la actividad"));
    // The table is checked and repaired with MySQL statements; other databases (the SQLite configuration
    // file) keep no activity log.
    if (!conexion->isMySql())
        throw EDatabaseError(QStringLiteral("El registro de actividad requiere una conexión MySQL"));

    if (!tablaRevisada) {
        if (!ExisteTabla(conexion, conexion->database(), kTabla))
            CreaActivityLog(conexion, kTabla);
        tablaRevisada = true;
    }

    QString columns = QStringLiteral("FechaLocal,Usuario, Programa, IP, MAC, Accion, Version");
    QStringList values{FechaHoraSQL(AppContext::now()), CadenaMySQL(Usuario),        CadenaMySQL(NombreProducto()),
                       CadenaMySQL(DireccionIP()),      CadenaMySQL(DireccionMAC()), CadenaMySQL(Accion),
                       CadenaMySQL(VersionPrograma())};
    if (!Objeto.isEmpty()) {
        columns += QStringLiteral(",Objeto,IDObjeto");
        values << CadenaMySQL(Objeto) << QString::number(IDObjeto);
    }
    // In strict mode for this statement alone, whatever the server's default: a value that does not fit is
    // refused (and reaches the caller) instead of being stored cut.
    const QString sql = QStringLiteral(
                            "SET STATEMENT sql_mode = CONCAT(@@SESSION.sql_mode, ',STRICT_ALL_TABLES') "
                            "FOR INSERT INTO ")
                        + kTabla + QStringLiteral(" (") + columns + QStringLiteral(") VALUES(")
                        + values.join(QLatin1Char(',')) + QLatin1Char(')');
    try {
        return Inserta(conexion, sql);
    } catch (const Exception &) {
        // A table that lacks a column or changed shape is repaired, then the row is written once more.
    }
    CreaActivityLog(conexion, kTabla);
    const qint64 id = Inserta(conexion, sql);
    tablaRevisada = id != -1;
    return id;
}

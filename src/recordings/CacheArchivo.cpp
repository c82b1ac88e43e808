/*
 * Keeps finished analyses in one SQLite table and hands one back when path, size, modification
 * time and both dead-air settings match its row. The constructor fills conexion_ only once the
 * table is ready; Busca and Guarda test it first, so without a database lookups miss and writes do
 * nothing. The stretches travel as one text column, written by Silencios and read back by
 * LeeSilencios.
 */
#include "recordings/CacheArchivo.h"

#include "core/ConfigLocation.h"
#include "core/nvkDebugUtils.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

QString Silencios(const QList<TramoSilencio> &Tramos)
{
    QStringList partes;
    for (const TramoSilencio &tramo : Tramos)
        partes << QString::number(tramo.inicio, 'f', 3) + QLatin1Char(':') + QString::number(tramo.segundos, 'f', 3);
    return partes.join(QLatin1Char(';'));
}

QList<TramoSilencio> LeeSilencios(const QString &Texto)
{
    QList<TramoSilencio> tramos;
    // Without SkipEmptyParts an empty column would split into one empty part and come back as a
    // stretch of 0:0.
    for (const QString &parte : Texto.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        tramos.append(
            {parte.section(QLatin1Char(':'), 0, 0).toDouble(), parte.section(QLatin1Char(':'), 1).toDouble()});
    return tramos;
}

void Registra(const QString &Que, const QSqlError &Error)
{
    WriteLog(QStringLiteral("Cache del archivo de grabaciones: ") + Que + QStringLiteral(": ") + Error.text(), 0);
}

}  // namespace

QString CacheArchivo::RutaPorOmision()
{
    return QFileInfo(ConfigLocation::configDbPath()).absolutePath() + QStringLiteral("/ArchivoGrabaciones.db");
}

CacheArchivo::CacheArchivo(const QString &Ruta)
{
    // Qt finds connections by name across the whole program, and a repeated name would replace the
    // connection of another live cache.
    static QAtomicInt contador;
    const QString nombre = QStringLiteral("CacheArchivo%1").arg(contador.fetchAndAddRelaxed(1));
    {
        // The inner block ends the lives of db and crea before removeDatabase runs: Qt wants no
        // handle or query left on a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(Ruta);
        // Scans of several Estaciones may run at once on the same file: each waits its turn to write.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        QSqlQuery crea(db);
        if (db.open()
            && crea.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Grabaciones (Archivo TEXT PRIMARY KEY, "
                                        "Bytes INTEGER, Modificado INTEGER, Umbral REAL, Minimo REAL, "
                                        "Segundos REAL, Error TEXT, Silencios TEXT)"))) {
            conexion_ = nombre;
            return;
        }
        Registra(Ruta, crea.lastError().isValid() ? crea.lastError() : db.lastError());
    }
    QSqlDatabase::removeDatabase(nombre);
}

CacheArchivo::~CacheArchivo()
{
    if (conexion_.isEmpty())
        return;
    // The false keeps Qt from opening the connection just to close it.
    QSqlDatabase::database(conexion_, false).close();
    QSqlDatabase::removeDatabase(conexion_);
}

bool CacheArchivo::Busca(const QString &Archivo, qint64 Bytes, qint64 ModificadoMs,
                         const ParametrosSilencio &Parametros, AnalisisGrabacion &Analisis) const
{
    if (conexion_.isEmpty())
        return false;
    QSqlQuery consulta(QSqlDatabase::database(conexion_, false));
    consulta.prepare(
        QStringLiteral("SELECT Segundos, Error, Silencios FROM Grabaciones WHERE Archivo = ? AND "
                       "Bytes = ? AND Modificado = ? AND Umbral = ? AND Minimo = ?"));
    consulta.addBindValue(Archivo);
    consulta.addBindValue(Bytes);
    consulta.addBindValue(ModificadoMs);
    consulta.addBindValue(Parametros.umbralDb);
    consulta.addBindValue(Parametros.minimoSegundos);
    if (!consulta.exec()) {
        Registra(Archivo, consulta.lastError());
        return false;
    }
    if (!consulta.next())
        return false;
    // Clears whatever the caller held, cancelado included: EscaneaMes relies on a hit leaving it
    // false.
    Analisis = AnalisisGrabacion();
    Analisis.segundos = consulta.value(0).toDouble();
    Analisis.error = consulta.value(1).toString();
    Analisis.silencios = LeeSilencios(consulta.value(2).toString());
    return true;
}

void CacheArchivo::Guarda(const QString &Archivo, qint64 Bytes, qint64 ModificadoMs,
                          const ParametrosSilencio &Parametros, const AnalisisGrabacion &Analisis)
{
    if (conexion_.isEmpty() || Analisis.cancelado)
        return;
    QSqlQuery consulta(QSqlDatabase::database(conexion_, false));
    // The path is the primary key, so a file has one row and an analysis with other settings
    // replaces the earlier one. Analyses with an error are kept too.
    consulta.prepare(
        QStringLiteral("INSERT OR REPLACE INTO Grabaciones (Archivo, Bytes, Modificado, Umbral, Minimo, "
                       "Segundos, Error, Silencios) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariant &valor :
         {QVariant(Archivo), QVariant(Bytes), QVariant(ModificadoMs), QVariant(Parametros.umbralDb),
          QVariant(Parametros.minimoSegundos), QVariant(Analisis.segundos), QVariant(Analisis.error),
          QVariant(Silencios(Analisis.silencios))})
        consulta.addBindValue(valor);
    if (!consulta.exec())
        Registra(Archivo, consulta.lastError());
}

/*
 * Creates, fills and drops the log tables that report tests read. The moment of a row or month
 * decides the database and table through NombreBDReportes and TablaReportes. CreateLogTable must
 * therefore have run for a month before Insert is given a row of it.
 */
#include "LogFixture.h"

#include "core/NvkStrings.h"
#include "db/NvkDBUtils.h"
#include "reports/EstructuraBDOndara.h"

namespace {
// Turns a value into SQL text: null becomes NULL, an int stays unquoted, and anything else is
// quoted as a string.
QString Literal(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::Int)
        return QString::number(value.toInt());
    return CadenaMySQL(value.toString());
}
}  // namespace

namespace LogFixture {

void DropLogDatabases(NvkConnection &connection)
{
    // The escaped underscores match only themselves; in LIKE a bare one matches any character.
    const auto databases = AbreQry(&connection, QStringLiteral("SHOW DATABASES LIKE 'REPORTES\\_ONDARA\\_%'"));
    // The names are collected first, so nothing is dropped while the list is still being read.
    QStringList names;
    for (databases->first(); !databases->eof(); databases->next())
        names << databases->fieldValue(0).toString();
    for (const QString &name : names)
        EjecutaSQL(&connection, QStringLiteral("DROP DATABASE ") + IdentificadorMySQL(name));
}

void CreateLogTable(NvkConnection &connection, int year, int month)
{
    const QDateTime moment(QDate(year, month, 1), QTime(0, 0), Qt::UTC);
    QString errors;
    if (!CreaBaseDatos(&connection, NombreBDReportes(moment), errors))
        qFatal("%s", qPrintable(errors));
    EjecutaSQL(&connection, EstructuraBDOndara::CreateLogTableSQL(TablaReportes(moment)));
}

qint64 Insert(NvkConnection &connection, const Row &row)
{
    const QDateTime moment = QDateTime::fromString(row.fecha, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The first arg() call fills the nine lowest markers and the second fills %10 and %11.
    return EjecutaSQL(&connection,
                      QStringLiteral("INSERT INTO %1 (Fecha, FechaFin, Duracion, Tipo, TipoAudio, Clave, Titulo, "
                                     "Interprete, Fuente, Archivo) VALUES (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11)")
                          .arg(TablaReportes(moment), CadenaMySQL(row.fecha), Literal(row.fechaFin),
                               QString::number(row.duracion, 'f', 3), QString::number(row.tipo), Literal(row.tipoAudio),
                               CadenaMySQL(row.clave), CadenaMySQL(row.titulo), CadenaMySQL(row.interprete))
                          .arg(Literal(row.fuente), Literal(row.archivo)));
}

}  // namespace LogFixture

#pragma once
// Names and definition of the automation system's log databases and tables: one database per year
// ("REPORTES_ONDARA_2024"), one table per month ("R05"), one row per aired event. The program only reads
// them; the definition serves tests and the demo, which create log tables exactly as the logger does.

#include <QDateTime>
#include <QList>
#include <QString>

QString NombreBDReportes(const QDateTime &Fecha);     // "REPORTES_ONDARA_" + four-digit year
QString NombreTablaReportes(const QDateTime &Fecha);  // "R" + two-digit month
QString TablaReportes(const QDateTime &Fecha);        // database + "." + table

namespace EstructuraBDOndara {

struct LogColumn {
    QString name;
    QString type;     // MySQL column type as declared
    QString options;  // what follows the type (NULL / default / auto-increment clauses)
    bool indexed;     // has an index named "IDX" + name
};

// The columns of a log table, in table order.
const QList<LogColumn> &LogColumns();

// CREATE TABLE statement for the log table QualifiedName ("REPORTES_ONDARA_2024.R05").
QString CreateLogTableSQL(const QString &QualifiedName);

}  // namespace EstructuraBDOndara

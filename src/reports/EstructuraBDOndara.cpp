/*
 * Names and creates the monthly log tables. From one date the first three functions derive the
 * database, the table and the qualified name that joins them. LogColumns holds the single column
 * definition, and CreateLogTableSQL turns it into a statement, so changing a column there changes
 * both the table and its indexes.
 */
#include "reports/EstructuraBDOndara.h"

// The year is padded to four digits, so names sort by date; an invalid date has year 0 and gives
// "REPORTES_ONDARA_0000".
QString NombreBDReportes(const QDateTime &Fecha)
{
    return QStringLiteral("REPORTES_ONDARA_")
           + QString::number(Fecha.date().year()).rightJustified(4, QLatin1Char('0'));
}

// May gives "R05" and December "R12"; an invalid date gives "R00", which no real month uses.
QString NombreTablaReportes(const QDateTime &Fecha)
{
    return QStringLiteral("R") + QString::number(Fecha.date().month()).rightJustified(2, QLatin1Char('0'));
}

QString TablaReportes(const QDateTime &Fecha)
{
    return NombreBDReportes(Fecha) + QLatin1Char('.') + NombreTablaReportes(Fecha);
}

namespace EstructuraBDOndara {

const QList<LogColumn> &LogColumns()
{
    static const QString null = QStringLiteral("DEFAULT NULL");
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference. The order of the entries becomes the column order of the table.
    static const QList<LogColumn> columns = {
        {QStringLiteral("ID"), QStringLiteral("int(11)"), QStringLiteral("NOT NULL AUTO_INCREMENT"), false},
        {QStringLiteral("TS"), QStringLiteral("timestamp"),
         QStringLiteral("NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp()"), false},
        {QStringLiteral("Borrado"), QStringLiteral("tinyint(1) unsigned"), QStringLiteral("DEFAULT 0"), false},
        {QStringLiteral("Extra"), QStringLiteral("blob"), null, false},
        {QStringLiteral("Fecha"), QStringLiteral("datetime"), null, true},
        {QStringLiteral("Tipo"), QStringLiteral("int(11)"), null, true},
        {QStringLiteral("Clave"), QStringLiteral("varchar(30)"), null, true},
        {QStringLiteral("Interprete"), QStringLiteral("varchar(200)"), null, true},
        {QStringLiteral("Titulo"), QStringLiteral("varchar(200)"), null, true},
        {QStringLiteral("Autor"), QStringLiteral("varchar(200)"), null, true},
        {QStringLiteral("FechaFin"), QStringLiteral("datetime"), null, false},
        {QStringLiteral("Duracion"), QStringLiteral("double"), null, false},
        {QStringLiteral("TipoAudio"), QStringLiteral("int(11)"), null, false},
        {QStringLiteral("Categoria"), QStringLiteral("varchar(20)"), null, false},
        {QStringLiteral("Archivo"), QStringLiteral("varchar(255)"), null, false},
        {QStringLiteral("Contrato"), QStringLiteral("varchar(50)"), null, false},
        {QStringLiteral("Fuente"), QStringLiteral("varchar(25)"), null, false},
        {QStringLiteral("Usuario"), QStringLiteral("varchar(100)"), null, false},
        {QStringLiteral("Error"), QStringLiteral("varchar(200)"), null, false},
        {QStringLiteral("Siglas"), QStringLiteral("varchar(20)"), null, false},
        {QStringLiteral("Comando"), QStringLiteral("varchar(200)"), null, false},
        {QStringLiteral("Cue"), QStringLiteral("double"), null, false},
        {QStringLiteral("BassChannel"), QStringLiteral("bigint(20)"), null, true},
        {QStringLiteral("VersionOndara"), QStringLiteral("varchar(20)"), null, false},
    };
    return columns;
}

QString CreateLogTableSQL(const QString &QualifiedName)
{
    // Columns, primary key and indexes go into one list, so the join puts commas only between them
    // and none before the closing parenthesis.
    QStringList lines;
    for (const LogColumn &column : LogColumns())
        lines << QStringLiteral("  `%1` %2 %3").arg(column.name, column.type, column.options);
    lines << QStringLiteral("  PRIMARY KEY (`ID`)");
    // A second pass, because the indexes come after all columns. Fecha, for example, yields KEY
    // `IDXFecha` (`Fecha`).
    for (const LogColumn &column : LogColumns()) {
        if (column.indexed)
            lines << QStringLiteral("  KEY `IDX%1` (`%1`)").arg(column.name);
    }
    // QualifiedName goes in unquoted, so its dot keeps separating database from table.
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 (\n%2\n) ENGINE=MyISAM DEFAULT CHARSET=utf8 COLLATE=utf8_general_ci")
        .arg(QualifiedName, lines.join(QStringLiteral(",\n")));
}

}  // namespace EstructuraBDOndara

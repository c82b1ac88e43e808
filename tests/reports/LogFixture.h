#pragma once
// Builds log databases on the private MariaDB server for the report tests: tables created from the
// program's own definition of a log table, rows inserted with explicit values.

#include <QDateTime>
#include <QString>
#include <QVariant>

class NvkConnection;

namespace LogFixture {

struct Row {
    QString fecha;      // "2012-01-15 10:00:00"
    QVariant fechaFin;  // text like fecha, or null
    double duracion = 0;
    int tipo = 1;
    QVariant tipoAudio = 2;  // null allowed
    QString clave;
    QString titulo;
    QString interprete = QStringLiteral("Intérprete");
    QVariant fuente = QStringLiteral("AUTOMATICO");
    QVariant archivo;  // the file the automation played; null allowed
};

// Drops every REPORTES_ONDARA_* database of the server.
void DropLogDatabases(NvkConnection &connection);
// Creates REPORTES_ONDARA_<year>.R<month> (and its database) when missing.
void CreateLogTable(NvkConnection &connection, int year, int month);
// Inserts a row into the table of its Fecha; returns its ID.
qint64 Insert(NvkConnection &connection, const Row &row);

}  // namespace LogFixture

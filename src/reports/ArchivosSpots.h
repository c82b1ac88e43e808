#pragma once
// The `Archivo` the automation logged for report rows: the report itself does not list it, so the airing
// check reads it afterwards from the rows' month tables (one statement per table, by ID).

#include <QDateTime>
#include <QHash>
#include <QList>
#include <utility>

class NvkConnection;

// Fecha and ID of each row -> its Archivo, under the key ArchivoClave(Fecha, ID).
QHash<QString, QString> LeeArchivosSpots(NvkConnection &Conexion, const QList<std::pair<QDateTime, int>> &Filas);
QString ArchivoClave(const QDateTime &Fecha, int ID);

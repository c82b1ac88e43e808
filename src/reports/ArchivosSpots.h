#pragma once
// The `Archivo` the automation logged for report rows: the report itself does not list it, so the airing
// check reads it afterwards from the rows' month tables (one statement per table, by ID). Also the rows
// of a report as the airing check takes them, for the report window and the command line alike.

#include "verify/VerificaSpots.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <functional>
#include <utility>

class DataSet;
class NvkConnection;

// Fecha and ID of each row -> its Archivo, under the key ArchivoClave(Fecha, ID).
QHash<QString, QString> LeeArchivosSpots(NvkConnection &Conexion, const QList<std::pair<QDateTime, int>> &Filas);
QString ArchivoClave(const QDateTime &Fecha, int ID);

// The rows of Reporte that Incluye accepts and that aired audio of their own (not the computed voice-over
// gaps), with the index of each in Reporte.
QList<int> FilasConAudio(const DataSet &Reporte, const std::function<bool(int)> &Incluye);

// Those rows as spots to check: logged start, signed aired length (0 when the log has none, so that the
// reference's own length is used) and the Archivo the automation logged, read through Conexion.
QList<SpotAVerificar> SpotsAVerificar(const DataSet &Reporte, const QList<int> &Filas, NvkConnection &Conexion);

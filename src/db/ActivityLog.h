#pragma once
// The activity log: who did what, from which computer and with which program version, as rows of the
// table ActivityLog in the database of a MySQL connection. The table is created, or brought to its
// expected structure, by the schema reconciler the first time it is needed. User-interface thread only.

#include <QString>

class NvkConnection;
class TDBObjectDefinition;

// Writes one activity row on Conexion (the process-wide default connection when none) and returns its ID.
// Objeto and IDObjeto are written only when Objeto is not empty. Only MySQL connections keep an activity
// log: on any other connection it raises EDatabaseError without running anything. When the insert fails,
// the table is repaired and the insert runs once more; an error of that second attempt reaches the caller.
qint64 RegistraActividad(NvkConnection *Conexion, const QString &Accion, const QString &Usuario = QString(),
                         int IDObjeto = -1, const QString &Objeto = QString());

// The definition of the activity table named Tabla: ID, primary key, TS and the log's columns.
void DefineActivityLog(TDBObjectDefinition &Definicion, const QString &Tabla);

// Creates or repairs the table Tabla in Conexion's database (same host, the MySQL account of the settings),
// dropping columns it does not define.
void CreaActivityLog(NvkConnection *Conexion, const QString &Tabla);

// Whether the table's existence was already checked in this run (false at start).
bool TablaRevisada();
void SetTablaRevisada(bool Valor);

#pragma once
// The one place where the program creates connections and queries, runs statements and copies result
// sets into in-memory tables, so that retries, SQL error files, generated keys and affected-row counts
// behave the same everywhere. User-interface thread only.
//
// Ownership: a function that creates an object returns it as std::unique_ptr (the caller frees it),
// unless an owner QObject is given, which then frees it.

#include <QString>
#include <QStringList>
#include <memory>

#include "db/MemTable.h"
#include "db/NvkConnection.h"
#include "db/NvkZQuery.h"

// The process-wide default connection (the Config.db connection of the shell); none at start. Not owned
// here: the shell keeps it and clears it (or destroys it, which clears it) at the end.
NvkConnection *DefaultConnection();
void SetDefaultConnection(NvkConnection *connection);

// A connected MySQL connection (port Settings::mysqlPort()), or none after 11 failed attempts, each logged.
// Attempts stop earlier once they have taken the connect time-out (Settings::mysqlConnectTimeout) in all,
// so a silent server is reported after about one time-out.
std::unique_ptr<NvkConnection> NuevaConeccion(const QString &Host, const QString &Database, const QString &User,
                                              const QString &Password);

// A new query on Conexion, or none after 11 failed attempts, each logged.
std::unique_ptr<TNVKZQuery> NuevoQry(NvkConnection *Conexion);
TNVKZQuery *NuevoQry(NvkConnection *Conexion, QObject *Owner);

// A query with that SQL, already open. Errors of opening reach the caller (after the SQL error file).
std::unique_ptr<TNVKZQuery> AbreQry(NvkConnection *Conexion, const QString &SQL);
TNVKZQuery *AbreQry(NvkConnection *Conexion, const QString &SQL, QObject *Owner);

// Runs a statement. On MySQL: the generated key after an INSERT, the affected rows after an UPDATE or
// DELETE, -1 otherwise; on other connections always -1.
qint64 EjecutaSQL(NvkConnection *Conexion, const QString &SQL);

// Loads the result of SQL into Destino, row by row, with display updates suspended and, when ConProgreso,
// a progress bar with Texto. CreaCampos prepares Destino's fields first (PreparaCampos), which also empties
// it; LimpiaCampos then removes the existing fields before.
void CargaMemoria(MemTable &Destino, NvkConnection *Conexion, const QString &SQL, const QString &Texto,
                  bool ConProgreso = true, bool LimpiaCampos = false, bool CreaCampos = true);

// Closes Destino (dropping its rows), optionally removes its fields, adds a field for every field of
// Origen that it lacks and that Excluidos (comma-separated, compared upper-cased and untrimmed) does not
// name — wide text as text, text 255 characters wide — and opens it.
void PreparaCampos(const DataSet &Origen, MemTable &Destino, const QString &Excluidos, bool LimpiaCampos);

// Makes Conexion a MySQL connection to Host/Database as User/Password, reconnecting only when something
// differs or it is not connected. False with the error appended to Errores when connecting fails.
bool ConectaBD(NvkConnection *Conexion, const QString &Host, const QString &Database, QString &Errores,
               const QString &Password, const QString &User);

// CREATE DATABASE IF NOT EXISTS `Database` [COLLATE Collation]. False with the error in Errores when it
// fails; a name that is not a plain identifier (empty, or containing a backtick) is refused the same way.
bool CreaBaseDatos(NvkConnection *Conexion, const QString &Database, QString &Errores,
                   const QString &Collation = QString());

bool ExisteBD(NvkConnection *Conexion, const QString &Database);
bool ExisteTabla(NvkConnection *Conexion, const QString &Database, const QString &Table);
// Connects to Host's "MySQL" database and asks ExisteBD; every failure gives false.
bool ExisteBDEnServidor(const QString &Host, const QString &User, const QString &Password, const QString &Database);

// SQL text utilities used to learn the column names of a SELECT.
QString ColumnAlias(const QString &Item);
QStringList ColumnasSelect(const QString &SQL, bool SinTabla);
QString SelectInterno(const QString &SQL);
QStringList PartesSelect(const QString &SQL);

// A MySQL identifier between backticks, inner backticks doubled.
QString IdentificadorMySQL(const QString &Name);

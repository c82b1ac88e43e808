#pragma once
// The Estaciones of Config.db, read the same way by the windows and by the command line: opening the file
// (never creating it), reading an Estación's columns and storing the folder its clips went to.

#include <QList>
#include <QString>
#include <QStringList>

class NvkConnection;

namespace ConfigEstaciones {

// Connects Db to the SQLite file at Path. A missing file is refused with EDatabaseError: opening it would
// leave an empty database in its place, which a later installation would never replace.
void Conecta(NvkConnection &Db, const QString &Path);

// The text of Column for the Estación with that ID; empty when there is no such Estación. Column is one of
// the program's own column names, never user input.
QString LeeCampo(NvkConnection *Db, int ID, const QString &Column);

// Whether the table Estaciones has Column: a Config.db from an older version lacks the columns added later.
bool TieneCampo(NvkConnection *Db, const QString &Column);

// The columns added to Estaciones after the first version, each a text that is empty by default: the spot
// folder and the Estación's legal identity.
QStringList ColumnasAgregadas();

// Brings a Config.db of an older version up to this one: the columns of ColumnasAgregadas that Estaciones
// lacks and the table BibliotecaSpots (as src/app/Config.sql delivers them). A file without Estaciones is
// left alone (opening the list of Estaciones reports it). The error of a statement (a read-only file)
// reaches the caller.
void ActualizaEsquema(NvkConnection *Db);

// Whether Config.db holds the table BibliotecaSpots.
bool TieneBiblioteca(NvkConnection *Db);

struct Estacion {
    int id = -1;
    QString nombre;
};

// What an Estación's report works with, read at once.
struct AjustesEstacion {
    int id = -1;
    QString nombre;
    QString cabinaIP;     // host of its log server
    QString rutaGrabex;   // root of its recordings archive
    QString rutaGuardar;  // the folder its clips were last written to
    QString rutaAudios;   // its spot folder; empty when not set or when Config.db lacks the column
    // Its legal identity, as the Constancia states it; empty when not set or when Config.db lacks the column.
    QString nombreLegal;  // the holder of the concession
    QString siglas;       // call sign
    QString frecuencia;   // frequency and band
    QString domicilio;
    QString zonaHoraria;  // IANA name; empty: the machine's
};

// The settings of the Estación with that ID; all empty (id -1) when there is no such Estación.
AjustesEstacion LeeAjustes(NvkConnection *Db, int ID);

// Stores the folder the Estación's clips were written to.
void GuardaRutaGuardar(NvkConnection *Db, int ID, const QString &Ruta);

// The statement of the list of Estaciones, ordered by name, that the report window shows.
QString SQLLista();

// Every Estación of that list.
QList<Estacion> Lista(NvkConnection *Db);

}  // namespace ConfigEstaciones

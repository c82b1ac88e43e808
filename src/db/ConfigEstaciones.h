#pragma once
// The Estaciones of Config.db, read the same way by the main window and by the command line: opening the
// file (never creating it) and reading an Estación's columns.

#include <QList>
#include <QString>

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

struct Estacion {
    int id = -1;
    QString nombre;
};

// The statement of the list of Estaciones, ordered by name, that the report window shows.
QString SQLLista();

// Every Estación of that list.
QList<Estacion> Lista(NvkConnection *Db);

}  // namespace ConfigEstaciones

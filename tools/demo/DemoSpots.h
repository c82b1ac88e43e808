#pragma once
// The demo's spots on air: the spots made at build time (tools/demo/make_demo_spots.sh) go into the demo's
// spot library, and one day of one Estación gets recordings in which its logged commercials really sound,
// so that "Verificar al aire" on that day shows every status for a reason of its own:
//   - "Verificado": a spot heard where the log puts it;
//   - "Parcial": the first spot of 09:00, cut short after 40 %;
//   - "No encontrado": the first spot of 11:00, logged but never aired;
//   - "No coincide la versión": CM-0215 between 15:00 and 16:00 aired in its earlier version, whose
//     validity ended the day before;
//   - "Sin grabación": the recording of 04:00 is missing;
//   - "Sin audio de referencia": CM-0901 has no audio in the library.

#include "DemoLog.h"

#include <QDate>
#include <QList>
#include <QString>

class NvkConnection;

// Adds the spots of Carpeta to the library of Config (for every Estación), the earlier version of CM-0215
// valid up to the day before Dia.
void DemoLibrary(NvkConnection &Config, const QString &Carpeta, const QDate &Dia);

// Writes the hourly recordings of Dia below Root with the spots of Rows (the log of that day) in them,
// over the recordings DemoRecordings made.
void DemoAiredDay(const QString &Root, const QDate &Dia, const QList<DemoLogRow> &Rows, const QString &Carpeta);

#pragma once
// A month of the recording archive as fidelos-cli prints it: one record per hour already over and one per
// stretch of dead air, in order of time (an hour, then the stretches that start in it). Each record says
// what it is in Tipo: "hora" or "silencio". As JSON lines, one object each with only the fields that
// apply; as CSV, every column with a header line:
//   Tipo, Estacion, Inicio, Estado, Segundos (covered, or the stretch's length), Silencio (seconds of dead
//   air within the hour), Archivos (separated by "; "), Motivo (why a recording is unreadable).

#include <QString>

struct MesArchivo;

namespace FormatoArchivo {

QString Jsonl(const QString &Estacion, const MesArchivo &Mes);
QString Csv(const QString &Estacion, const MesArchivo &Mes, bool ConEncabezado = true);

}  // namespace FormatoArchivo

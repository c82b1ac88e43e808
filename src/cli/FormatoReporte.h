#pragma once
// The rows of a report as fidelos-cli prints them: one JSON object per line, or CSV with a header line.
// Both carry the same columns: Fecha (ISO 8601 local time, milliseconds only when not zero), ID,
// TipoAudio, Clave, Titulo, Descripcion, Fuente and DurAire (seconds, signed; null when the log has none).

#include <QString>

class DataSet;

namespace FormatoReporte {

QString Jsonl(const DataSet &Reporte, int Fila);
QString EncabezadoCsv();
QString Csv(const DataSet &Reporte, int Fila);

}  // namespace FormatoReporte

#pragma once
// The reconciliation of an order as fidelos-cli prints it: one record per order line and day, then the
// totals of each line, order and advertiser and of the whole order, then one record per line and day with
// missing slots (the make-goods owed). Each record says what it is in Tipo: "dia", "linea", "orden",
// "anunciante", "total" or "faltante". As JSON lines, one object each with only the fields that apply; as
// CSV, every column with a header line. Linea is the line's number in the order file.

#include <QString>

struct ResultadoConciliacion;

namespace FormatoConciliacion {

QString Jsonl(const ResultadoConciliacion &Resultado);
QString Csv(const ResultadoConciliacion &Resultado);

}  // namespace FormatoConciliacion

#pragma once
// The record of every Constancia issued: who issued which one (Estación, period, key, advertiser, order) and
// the fingerprint of its package, as one line of a local journal that is only ever appended to, and as a row
// of the activity log.

#include <QString>

class NvkConnection;
struct ConstanciaEscrita;
struct DatosConstancia;

namespace RegistroConstancias {

// The journal: "constancias.jsonl" in the program's records folder, one JSON object per line.
QString Diario();

// The journal's line for the Constancia (without the line break): issued when, by Usuario, its Estación,
// period, key, advertiser, order, number of airings, folder, fingerprint and the PDF's SHA-256.
QString Linea(const DatosConstancia &Datos, const ConstanciaEscrita &Escrita, const QString &Usuario);

// Appends the Constancia's line to the journal (made readable by its owner only). EInOutError when it
// cannot be written.
void AnotaEnDiario(const DatosConstancia &Datos, const ConstanciaEscrita &Escrita);

// Writes the Constancia's activity row on Conexion (a MySQL connection): the user, and as action the
// Estación, period, key and fingerprint; the Estación's name and IDEstacion as its object.
void RegistraActividad(NvkConnection *Conexion, const DatosConstancia &Datos, const ConstanciaEscrita &Escrita,
                       int IDEstacion);

}  // namespace RegistroConstancias

#pragma once
// The check of one Estación's recording archive for one month, as fidelos-cli archivo runs it and as a
// run over many Estaciones (one job each) can call it: scans the month, writes its records to the given
// device and says on stderr what the month lacks.

#include "db/ConfigEstaciones.h"

#include <QDate>

class QIODevice;

namespace ArchivoCli {

enum class Formato { Jsonl, Csv };

// The value of --formato ("jsonl" or "csv"); EArgumentoInvalido for anything else.
Formato LeeFormato(const QString &Texto);

// The value of --mes ("AAAA-MM"), as the month's first day; EArgumentoInvalido when it is no month.
QDate LeeMes(const QString &Texto);

// Scans the month of Mes in the Estación's archive (its RutaGrabex) and writes the records of
// FormatoArchivo to Destino, a CSV with its header line when ConEncabezado. Returns SalidaExito when every
// hour already over was recorded whole and without dead air, SalidaConFallas when something is missing,
// short, unreadable, overlapping or silent, SalidaInterrumpida when Ctrl+C stopped the scan (nothing is
// written then). EArgumentoInvalido when the Estación has no archive folder or it does not exist.
int EscribeMes(const ConfigEstaciones::AjustesEstacion &Estacion, const QDate &Mes, Formato Formato, QIODevice &Destino,
               bool ConEncabezado = true);

}  // namespace ArchivoCli

#pragma once
// Reading an order file (pauta): CSV separated by commas or semicolons, in UTF-8 (with or without a
// byte-order mark) or Windows-1252, with a header line whose names are matched without regard to case or
// accents. The columns are Anunciante, Orden, Clave, Desde, Hasta, Dias, Franja, Cantidad and, optionally,
// Duracion; other columns are ignored. A file with any bad line gives no order at all.

#include "pauta/Pauta.h"

#include <QByteArray>

namespace LecturaPauta {

// The order in Ruta. EPautaInvalida lists every bad line ("Línea 4: ...") or says why the file as a whole
// cannot be used (unreadable, no header, a missing column, no lines).
Pauta Lee(const QString &Ruta);

// The order in Contenido, the bytes of a file named Archivo (for the messages).
Pauta DeBytes(const QByteArray &Contenido, const QString &Archivo);

}  // namespace LecturaPauta

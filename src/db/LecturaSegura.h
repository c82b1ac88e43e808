#pragma once
// Read-only runs of SQL typed by hand (the developers' query browser with "Read Only" checked). The text is
// read first the way the server reads it, comment forms included, and anything that is not one plain
// reading statement is refused; what passes runs inside a read-only transaction, so that the server
// itself refuses any change the text might still hide.

#include "platform/Errors.h"

#include <QString>
#include <QStringList>
#include <functional>

class NvkConnection;

// A text that cannot be shown to be a harmless read; the message says why.
FIDELOS_ERROR_CLASS(ELecturaRechazada, Exception)

// The gate on the text alone. Empty when Texto is one SELECT or SHOW statement (a trailing ";" allowed)
// without INTO, sequence functions (NEXTVAL, SETVAL, NEXT VALUE FOR), locking clauses (FOR UPDATE,
// LOCK IN SHARE MODE) or GET_LOCK; otherwise the reason, in Spanish. The text is read as the server reads
// it: /*!...*/ and /*M!...*/ hold code, "--" starts a comment only before a blank or control character
// (1--1 is arithmetic), "#" starts a comment; an unterminated literal, quoted name or comment is refused.
// BarraEscapa tells whether a backslash escapes the next character inside literals (it does not on SQLite
// nor on a MySQL server in NO_BACKSLASH_ESCAPES mode).
QString MotivoNoLectura(const QString &Texto, bool BarraEscapa = true);

// The names written as function calls in Texto (a name, quoted or not, followed by "("), upper-cased.
QStringList FuncionesLlamadas(const QString &Texto, bool BarraEscapa = true);

// Runs Consulta, which opens Texto on Conexion, as a read the server guarantees. On MySQL: the text
// passes MotivoNoLectura under the connection's own backslash rule, calls no stored function (which could
// write files), the connection holds no open transaction, and Consulta runs inside START TRANSACTION READ
// ONLY, rolled back afterwards on every path. On SQLite: Consulta runs with PRAGMA query_only. Throws
// ELecturaRechazada when the text is refused (nothing has run then); errors of Consulta pass through.
void EjecutaSoloLectura(NvkConnection *Conexion, const QString &Texto, const std::function<void()> &Consulta);

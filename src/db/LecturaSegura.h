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
// it: /*!...*/ and /*M!...*/ hold code (one that names a server version is read both as code and as a
// comment, since the server's version decides), "--" starts a comment only before a blank or control
// character (1--1 is arithmetic), "#" starts a comment, a number with a fraction or an exponent ends at a
// glued letter (1.1INTO is 1.1 INTO); an unterminated literal, quoted name or comment is refused.
// BarraEscapa tells whether a backslash escapes the next character inside literals (it does not on SQLite
// nor on a MySQL server in NO_BACKSLASH_ESCAPES mode).
QString MotivoNoLectura(const QString &Texto, bool BarraEscapa = true);

// The names written as function calls in Texto (a name followed by "("), upper-cased, in both readings of
// comments that name a server version: COUNT for a plain name, `F` for a quoted one, DB.F for a qualified one.
QStringList FuncionesLlamadas(const QString &Texto, bool BarraEscapa = true);

// Every name in Texto (words and quoted names), upper-cased, in both readings: the tables and views a
// statement may read among them.
QStringList NombresMencionados(const QString &Texto, bool BarraEscapa = true);

// Runs Consulta, which opens Texto on Conexion, as a read the server guarantees. On MySQL: the text
// passes MotivoNoLectura under the connection's own backslash rule, calls only the server's built-in functions
// and keywords (by its own lists in information_schema; a server without them: no function it stores or has
// loaded) and reads no view that calls anything else (at any depth, from information_schema.VIEWS), the
// connection holds no open transaction, and Consulta runs inside START TRANSACTION READ ONLY, rolled back
// afterwards on every path. On SQLite: Consulta runs with PRAGMA query_only. Throws ELecturaRechazada when the
// text is refused (nothing has run then); errors of Consulta pass through.
void EjecutaSoloLectura(NvkConnection *Conexion, const QString &Texto, const std::function<void()> &Consulta);

#pragma once
// Small text routines shared by the whole program: SQL literals, the form of error-list entries,
// dotted-version comparison and a few character tests.

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// MySQL escaping: backslash first (so that the backslashes added later are not doubled again), then NUL,
// backspace, tab, line feed, carriage return, Ctrl+Z, double quote and single quote.
QString EscapaMySQL(const QString &Texto);
// A MySQL string literal: 'EscapaMySQL(Texto)'.
QString CadenaMySQL(const QString &Texto);
// A standard SQL string literal (SQLite): between single quotes, each inner single quote doubled, nothing
// else escaped, so the stored text equals Texto.
QString CadenaSQL(const QString &Texto);

// '2024-05-15 10:03:25' and '2024-05-15': fixed separators whatever the locale.
QString FechaHoraSQL(const QDateTime &Fecha);
QString FechaSQL(const QDate &Fecha);

// One entry of an error list: first line "- " + sentence case, further lines indented by two blanks,
// every non-empty line closed with "." unless it ends in "." or ":". Lines joined by "\r\n".
QString FormateaMensaje(const QString &Texto);
// Appends FormateaMensaje(Mensaje) to Texto, after "\r\n" when Texto is not empty.
void AgregaMensaje(const QString &Mensaje, QString &Texto);
// Joins the lines with "\r\n"; a line that begins with "\*" loses those two characters and is otherwise
// kept; every other line goes through FormateaMensaje.
QString FormatErrorList(const QStringList &Lista);

// Compares dotted versions part by part (numerically when both parts are digits, else as texts); the
// sign of the result tells the order. N > 0 compares at most N parts, and then a version with more parts
// is the greater one; with N <= 0 a version that only adds parts to the other compares equal to it.
int CompareVersions(const QString &A, const QString &B, int N);

// ASCII letters lower-cased, then the first character upper-cased when it is a–z; other letters keep
// their case.
QString SentenceCase(const QString &Texto);
// True when Texto is not empty and holds only the digits 0 to 9.
bool SoloDigitos(const QString &Texto);
// True when Texto holds as many "(" as ")".
bool ParentesisBalanceados(const QString &Texto);
// Whether Elemento is an item of Lista split at Separador. Without DistingueMayusculas the comparison
// ignores case; with Recortar Elemento and the items are trimmed. An empty Lista gives false.
bool EnLista(const QString &Elemento, const QString &Separador, const QString &Lista, bool Recortar,
             bool DistingueMayusculas);
// The text after the last "/" (all of it when there is none).
QString DespuesDeDiagonal(const QString &Texto);
// The file name of Ruta without its (last) extension.
QString NombreSinExtension(const QString &Ruta);
// 2 when Letra is not a letter (A–Z, a–z, Á É Í Ñ Ó Ú á é í ñ ó ú), 0 for a vowel, 1 for a consonant.
int TipoLetra(QChar Letra);
// From index Desde (0-based) of Texto: skips the small letters that start there, then the characters that
// are not small letters, and returns the run of small letters that follows (empty when none). Small
// letters are a–z without h, and ñ.
QString PalabraDesde(const QString &Texto, int Desde);

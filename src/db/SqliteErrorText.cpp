/*
 * Turns a SQLite error into a Spanish sentence for the user. The numeric result code is tried
 * first, then the engine's English text is searched for a missing table or column, and a general
 * sentence remains for the rest. SqliteErrorText then appends the engine's text, if there is any,
 * after a blank line.
 */
#include "db/SqliteErrorText.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>

namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum SqliteCode { Busy = 5, Locked = 6, ReadOnly = 8, Corrupt = 11, CantOpen = 14, NotADatabase = 26 };

// The name after one of the engine's phrases ("no such table: Estaciones"), or empty.
QString nameAfter(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString whatIsWrong(const QString &file, const QSqlError &error, const QString &engine)
{
    bool numeric = false;
    // The mask reduces an extended code to its primary one: 261 (256 + 5) becomes 5, Busy. An
    // empty or non-numeric code leaves numeric false and skips the switch.
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xFF;
    if (numeric) {
        switch (code) {
        case Busy:
        case Locked:
            return QStringLiteral("La base de datos %1 está bloqueada por otro programa. Ciérrelo e intente de nuevo.")
                .arg(file);
        case ReadOnly:
            return QStringLiteral("La base de datos %1 no se puede modificar: es de solo lectura.").arg(file);
        case Corrupt:
        case NotADatabase:
            return QStringLiteral(
                       "El archivo %1 no es una base de datos válida: está dañado o no es una base de datos SQLite.")
                .arg(file);
        case CantOpen: return QStringLiteral("No se encontró o no se pudo abrir la base de datos %1.").arg(file);
        default: break;
        }
    }
    // The two-argument arg replaces both markers in one pass, so a "%2" inside the file path is
    // not taken for a marker.
    if (const QString table = nameAfter(engine, QStringLiteral("no such table: ([^\\s]+)")); !table.isEmpty())
        return QStringLiteral("A la base de datos %1 le falta la tabla %2.").arg(file, table);
    // SQLite words a missing column differently when an INSERT names it, hence the second pattern.
    QString column = nameAfter(engine, QStringLiteral("no such column: ([^\\s]+)"));
    if (column.isEmpty())
        column = nameAfter(engine, QStringLiteral("has no column named ([^\\s]+)"));
    if (!column.isEmpty())
        return QStringLiteral("A la base de datos %1 le falta la columna %2.").arg(file, column);
    return QStringLiteral("Error en la base de datos %1.").arg(file);
}

}  // namespace

QString SqliteErrorText(const QString &file, const QSqlError &error)
{
    const QString engine =
        error.databaseText().trimmed().isEmpty() ? error.driverText().trimmed() : error.databaseText().trimmed();
    const QString told = whatIsWrong(QDir::toNativeSeparators(file), error, engine);
    return engine.isEmpty() ? told : told + QStringLiteral("\n\n") + engine;
}

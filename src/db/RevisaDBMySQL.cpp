/*
 * Brings a MySQL database in line with definitions held as lists of SQL lines. RevisaElemento
 * opens its own connection and chooses by object type: views, methods and indexes are dropped and
 * created again, a missing table is created, and an existing one is altered where it differs.
 * Table definitions are built by IniciaTabla, the Agrega functions and TerminaTabla, in that
 * order. RevisionTabla reads the live columns once, settles columns, primary key and indexes line
 * by line, and leaves engine and foreign keys to termina, which must follow the last line. Changes
 * to objects go through ejecuta, which logs and reports them.
 */
#include "db/RevisaDBMySQL.h"

#include "core/NvkProgress.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "platform/UserInterfaceThread.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

std::function<void(const QString &)> &revisaObserver()
{
    // A static inside the function is created at its first use, so the observer can be set from
    // any start-up code without depending on the order in which files initialise their globals.
    static std::function<void(const QString &)> observer;
    return observer;
}

// Upper case one character at a time, so that positions in the result match those of the text.
QString mayusculas(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        c = c.toUpper();
    return result;
}

QString trimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QStringList palabras(const QString &text)
{
    // Splitting drops empty parts, so leading, trailing and repeated blanks give no empty words
    // and value(0) is the first real word.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The acute accent (0x00B4) counts as a quote because it is easily typed in place of a backquote.
// The comma is included so that a word cut out of a list loses its separator.
bool esComilla(QChar c)
{
    return c == QLatin1Char('`') || c == QChar(0x00B4) || c == QLatin1Char('\'') || c == QLatin1Char('"')
           || c == QLatin1Char(',');
}

// One leading and one trailing quote character (or comma) removed.
QString sinComillas(QString word)
{
    if (!word.isEmpty() && esComilla(word.front()))
        word.remove(0, 1);
    if (!word.isEmpty() && esComilla(word.back()))
        word.chop(1);
    return word;
}

// Reads the identifier that starts at the first non-blank character from `from`: a name between
// backquotes (inner backquotes doubled, blanks allowed) or a bare word with its quote characters removed.
// `end` receives the position after it.
QString leeIdentificador(const QString &text, qsizetype from, qsizetype &end)
{
    qsizetype at = from;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    // A quoted name is read character by character: from "`a``b` INT" the pair of backquotes gives
    // one, the name is a`b, and `end` lands on the blank before INT.
    if (at < text.size() && text.at(at) == QLatin1Char('`')) {
        QString name;
        for (qsizetype i = at + 1; i < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('`')) {
                name += text.at(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('`')) {
                name += QLatin1Char('`');
                ++i;
            } else {
                end = i + 1;
                return name;
            }
        }
    }
    // Also reached when an opening backquote has no partner: the text is then read again from the
    // same place as a bare word, up to the next blank.
    qsizetype stop = at;
    while (stop < text.size() && !text.at(stop).isSpace())
        ++stop;
    // `end` counts the characters as written, quotes included, so callers can cut the original
    // text with it.
    end = stop;
    return sinComillas(text.mid(at, stop - at));
}

// Position just after the n-th blank-separated word of text (n from 1), or the text's size.
qsizetype despuesDePalabras(const QString &text, int n)
{
    // For "CREATE TABLE Clientes (" and n = 2 the result is 12, just after TABLE. With fewer than
    // n words the loops stop at the end of the text.
    qsizetype at = 0;
    for (int word = 0; word < n; ++word) {
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        while (at < text.size() && !text.at(at).isSpace())
            ++at;
    }
    return at;
}

// A definition line trimmed, upper-cased before its COMMENT (the comment's text keeps its case) and
// without one trailing comma.
QString normaliza(const QString &line)
{
    QString text = line.trimmed();
    const qsizetype comment = text.indexOf(QLatin1String("COMMENT"), 0, Qt::CaseInsensitive);
    // Every character is replaced by exactly one, so a position found in the written line also
    // fits the normalised one; revisaColumna relies on this.
    text = comment < 0 ? mayusculas(text) : mayusculas(text.left(comment)) + text.mid(comment);
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

// The line as written, trimmed and without one trailing comma: the column clause of ADD and CHANGE.
QString clausulaColumna(const QString &line)
{
    QString text = line.trimmed();
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);
    return text;
}

// The text between the first "(" at or after `from` and the next ")"; `after` receives the position
// after that ")" (or the text's size).
QString entreParentesis(const QString &text, qsizetype from, qsizetype *after = nullptr)
{
    const qsizetype open = text.indexOf(QLatin1Char('('), from);
    if (open < 0) {
        if (after)
            *after = text.size();
        return QString();
    }
    const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
    if (after)
        *after = close < 0 ? text.size() : close + 1;
    return (close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1)).trimmed();
}

bool esLineaNoColumna(const QString &normalized)
{
    const QString up = mayusculas(normalized);
    for (const char *word : {"CREATE", "COLLATE=", "ENGINE=", "KEY", "TYPE=", "FOREIGN KEY"})
        if (up.contains(QLatin1String(word)))
            return true;
    return up.startsWith(QLatin1String("INDEX")) || up.startsWith(QLatin1String("UNIQUE")) || up == QLatin1String(")")
           || up == QLatin1String(");");
}

QString accionLlave(const QString &text, const QString &clause)
{
    const qsizetype at = text.indexOf(clause, 0, Qt::CaseInsensitive);
    if (at < 0)
        return QString();
    // The action must follow the clause directly. "ON DELETE set null ON UPDATE CASCADE" gives SET
    // NULL for ON DELETE, in the fixed spelling of the list, so that keys from different sources
    // compare equal. An action that is not listed gives an empty string.
    const QString rest = text.mid(at + clause.size()).trimmed();
    for (const char *action : {"RESTRICT", "CASCADE", "SET NULL", "NO ACTION"})
        if (rest.startsWith(QLatin1String(action), Qt::CaseInsensitive))
            return QLatin1String(action);
    return QString();
}

// The name of the table of a definition: the third word of its first CREATE line.
QString nombreTabla(const TDBObjectDefinition &Definition)
{
    for (const QString &line : Definition) {
        const QString text = line.trimmed();
        if (mayusculas(text.left(6)) != QLatin1String("CREATE"))
            continue;
        qsizetype end = 0;
        // The name is read as an identifier and not as the third element of palabras, since a
        // quoted name may hold blanks: "CREATE TABLE `Mi Tabla` (" gives Mi Tabla.
        return leeIdentificador(text, despuesDePalabras(text, 2), end);
    }
    throw EAssertionFailed(QStringLiteral("La definición no tiene una instrucción CREATE"));
}

// A file name made from an object name: folder separators and characters no file system accepts become "_".
QString nombreArchivo(const QString &name)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    QString result = name;
    result.replace(unsafe, QStringLiteral("_"));
    return result;
}

// Saves a failed statement and its error in DEBUG/ of the records folder for the developers. Writing it
// is a help only: a failure is logged and the statement's own error goes on.
void guardaDebug(const QString &baseName, const QString &statement, const Exception &error)
{
    const QString folder = AppContext::recordsDir() + QStringLiteral("DEBUG/");
    const QString path = folder + nombreArchivo(baseName) + QStringLiteral(".sql");
    // The result is not looked at: without the folder the open below fails, and that is logged.
    QDir().mkpath(folder);
    QFile file(path);
    const QString text = statement + kLineBreak + error.describe() + kLineBreak;
    // Truncate keeps only the latest failure of each object, because the file name depends on the
    // step and the object alone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        WriteLog(QStringLiteral("RevisaDBMySQL: no se pudo escribir %1: %2").arg(path, file.errorString()));
}

// Runs a statement that changes the database.
void ejecuta(NvkConnection *conexion, const QString &sql)
{
    // Log and observer come before the run, so a statement that fails has been reported too. A
    // statement that changes tables, views or methods should be sent through here and not straight
    // to EjecutaSQL, or it would leave no trace in either.
    WriteLog(QStringLiteral("RevisaDBMySQL: ") + sql, -1, true, true);
    if (revisaObserver())
        revisaObserver()(sql);
    EjecutaSQL(conexion, sql);
}

QStringList primeraColumna(NvkConnection *conexion, const QString &sql)
{
    std::unique_ptr<TNVKZQuery> query = AbreQry(conexion, sql);
    QStringList values;
    // Null cells become empty strings, so a caller that must tell them apart has to exclude them
    // in its SQL.
    for (int row = 0; row < query->recordCount(); ++row)
        values.append(query->value(row, 0).toString());
    return values;
}

// The rows of "SHOW INDEX FROM table": index name and column of each.
struct IndiceVivo {
    QString keyName;
    QString columnName;
};

QList<IndiceVivo> leeIndices(NvkConnection *conexion, const QString &quotedTable)
{
    // The server returns one row per column of an index, so an index on two columns appears twice
    // with the same name.
    std::unique_ptr<TNVKZQuery> query = AbreQry(conexion, QStringLiteral("SHOW INDEX FROM ") + quotedTable);
    const int key = query->fieldIndex(QStringLiteral("Key_name"));
    const int column = query->fieldIndex(QStringLiteral("Column_name"));
    QList<IndiceVivo> rows;
    for (int row = 0; row < query->recordCount(); ++row)
        rows.append({query->value(row, key).toString(), query->value(row, column).toString()});
    return rows;
}

bool tieneIndice(NvkConnection *conexion, const QString &quotedTable, const QString &name)
{
    const QList<IndiceVivo> rows = leeIndices(conexion, quotedTable);
    return std::any_of(rows.begin(), rows.end(),
                       [&](const IndiceVivo &row) { return row.keyName.compare(name, Qt::CaseInsensitive) == 0; });
}

TFieldDefArray leeCampos(NvkConnection *conexion, const QString &quotedTable)
{
    // FULL is needed for the Comment column, which a plain SHOW COLUMNS does not return.
    std::unique_ptr<TNVKZQuery> query = AbreQry(conexion, QStringLiteral("SHOW FULL COLUMNS FROM ") + quotedTable);
    const int field = query->fieldIndex(QStringLiteral("Field"));
    const int type = query->fieldIndex(QStringLiteral("Type"));
    const int null = query->fieldIndex(QStringLiteral("Null"));
    const int key = query->fieldIndex(QStringLiteral("Key"));
    const int def = query->fieldIndex(QStringLiteral("Default"));
    const int comment = query->fieldIndex(QStringLiteral("Comment"));
    const int extra = query->fieldIndex(QStringLiteral("Extra"));
    TFieldDefArray fields;
    for (int row = 0; row < query->recordCount(); ++row) {
        TFieldDef f;
        // Name, Null and Extra are upper-cased here because they are compared exactly with
        // upper-case text later; type, default and comment keep the server's spelling until the
        // comparison.
        f.Name = mayusculas(query->value(row, field).toString().trimmed());
        f.FieldType = query->value(row, type).toString().trimmed();
        f.AllowNull = mayusculas(query->value(row, null).toString().trimmed()) == QLatin1String("YES");
        f.Key = query->value(row, key).toString().trimmed();
        const QVariant defaultValue = query->value(row, def);
        // No default is stored as the word NULL, so that it equals what valorDefault reads from a
        // line saying DEFAULT NULL.
        f.DefaultValue = defaultValue.isNull() ? QStringLiteral("NULL") : defaultValue.toString().trimmed();
        f.Comment = query->value(row, comment).toString().trimmed();
        f.Extra = mayusculas(query->value(row, extra).toString().trimmed());
        fields.append(f);
    }
    return fields;
}

// The value of the DEFAULT clause of a normalised column line; false when the line has none.
bool valorDefault(const QString &line, QString &value)
{
    static const QRegularExpression clause(QStringLiteral("DEFAULT[ '\"]"));
    const QRegularExpressionMatch match = clause.match(line);
    if (!match.hasMatch())
        return false;
    // 7 is the length of DEFAULT. In "TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE
    // CURRENT_TIMESTAMP" the value starts after the blank and ends at the next one, giving
    // CURRENT_TIMESTAMP without the ON UPDATE part.
    qsizetype at = match.capturedStart() + 7;
    while (at < line.size() && line.at(at) == QLatin1Char(' '))
        ++at;
    qsizetype end = line.size();
    if (at < line.size() && (line.at(at) == QLatin1Char('\'') || line.at(at) == QLatin1Char('"'))) {
        const qsizetype close = line.indexOf(line.at(at), at + 1);
        // The closing quote is included in the cut so that the test below sees a matching pair and
        // removes both: DEFAULT 'a b' gives A B, blanks kept.
        end = close < 0 ? line.size() : close + 1;
    } else {
        const qsizetype blank = line.indexOf(QLatin1Char(' '), at);
        end = blank < 0 ? line.size() : blank;
    }
    value = mayusculas(line.mid(at, end - at).trimmed());
    if (value.size() >= 2 && (value.front() == QLatin1Char('\'') || value.front() == QLatin1Char('"'))
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return true;
}

// The comment of a normalised column line (empty when it has none), trimmed and upper-cased.
QString valorComentario(const QString &line)
{
    for (const QChar quote : {QLatin1Char('\''), QLatin1Char('"')}) {
        for (const QString &pattern : {QStringLiteral("COMMENT") + quote, QStringLiteral("COMMENT ") + quote}) {
            // The quote is part of the pattern, so the word COMMENT without a quoted text after it
            // is not taken for a comment clause.
            const qsizetype at = line.indexOf(pattern, 0, Qt::CaseInsensitive);
            if (at < 0)
                continue;
            const qsizetype start = at + pattern.size();
            const qsizetype close = line.indexOf(quote, start);
            // Both sides are upper-cased before comparing, so a comment that differs only in case
            // does not alter the table.
            return mayusculas((close < 0 ? line.mid(start) : line.mid(start, close - start)).trimmed());
        }
    }
    return QString();
}

// MariaDB reports a CURRENT_TIMESTAMP default as "current_timestamp()"; both forms are the same default.
QString formaDefault(const QString &value)
{
    return value == QLatin1String("CURRENT_TIMESTAMP()") ? QStringLiteral("CURRENT_TIMESTAMP") : value;
}

// A missing AUTO_INCREMENT is told apart from other differences because adding it needs the
// primary key rebuilt in the same statement.
enum class Diferencia { Ninguna, Columna, AutoIncremento };

// The CAST target that rounds a value as a column of Type (a column line's first word, upper case) stores
// it, for the types whose narrowing strict mode lets through by rounding: places of a fixed-point number,
// fractions of a second, floating point. Empty for any other type: strict mode refuses what would not fit.
QString TipoQueRedondea(const QString &type)
{
    // Group 1 is the type's name, groups 2 and 3 the numbers: DECIMAL(12,2) gives DECIMAL, 12 and
    // 2. A missing number leaves its group empty, and the defaults below fill it in.
    static const QRegularExpression forma(QStringLiteral("^([A-Z]+)(?:\\(([0-9]+)(?:,([0-9]+))?\\))?"));
    const QRegularExpressionMatch partes = forma.match(type);
    const QString base = partes.captured(1);
    const QString primero = partes.captured(2);
    const QString segundo = partes.captured(3);
    // MySQL reads a bare DECIMAL as DECIMAL(10,0), so that is the precision tested when the
    // numbers are left out.
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC") || base == QLatin1String("DEC")
        || base == QLatin1String("FIXED"))
        return QStringLiteral("DECIMAL(%1,%2)")
            .arg(primero.isEmpty() ? QStringLiteral("10") : primero, segundo.isEmpty() ? QStringLiteral("0") : segundo);
    // Without a number these types keep whole seconds, hence the 0. TIMESTAMP is tested as
    // DATETIME, since CAST has no TIMESTAMP target.
    if (base == QLatin1String("DATETIME") || base == QLatin1String("TIMESTAMP") || base == QLatin1String("TIME"))
        return (base == QLatin1String("TIME") ? QStringLiteral("TIME(%1)") : QStringLiteral("DATETIME(%1)"))
            .arg(primero.isEmpty() ? QStringLiteral("0") : primero);
    // MySQL stores FLOAT(p) with p above 24 in double precision: FLOAT(53) is tested as DOUBLE and
    // FLOAT(10) as FLOAT. The two-number form stays single precision.
    if (base == QLatin1String("FLOAT"))
        return primero.toInt() > 24 && segundo.isEmpty() ? QStringLiteral("DOUBLE") : QStringLiteral("FLOAT");
    if (base == QLatin1String("DOUBLE") || base == QLatin1String("REAL"))
        return QStringLiteral("DOUBLE");
    return QString();
}

// Compares a column line (normalised, and its part after the name) with the live column, stopping at the
// first difference.
Diferencia comparaColumna(const QString &line, const QString &afterName, const TFieldDef &live)
{
    const QStringList words = palabras(afterName);
    QString type = words.value(0);
    // The server shows these integer types with a display width, so the short spellings are given
    // the one it shows before the texts are compared.
    if (type == QLatin1String("INTEGER"))
        type = QStringLiteral("INT(11)");
    else if (type == QLatin1String("SMALLINT"))
        type = QStringLiteral("SMALLINT(6)");
    else if (type == QLatin1String("TINYINT"))
        type = QStringLiteral("TINYINT(4)");
    // The type is kept without UNSIGNED for the default tests further down.
    const QString baseType = type;
    if (words.value(1) == QLatin1String("UNSIGNED"))
        type += QStringLiteral(" UNSIGNED");
    // For "Borrado TINYINT(1) UNSIGNED DEFAULT 0" the text built is TINYINT(1) UNSIGNED, which
    // equals a live tinyint(1) unsigned once that is upper-cased.
    if (type != mayusculas(live.FieldType.trimmed()))
        return Diferencia::Columna;

    if (line.contains(QLatin1String("AUTO_INCREMENT")) && live.Extra != QLatin1String("AUTO_INCREMENT"))
        return Diferencia::AutoIncremento;

    const bool notNull = line.contains(QLatin1String("NOT NULL"));
    // notNull and AllowNull are opposites in a matching column, so equal values mean a difference:
    // NOT NULL wanted while the column allows nulls, or the reverse.
    if (notNull == live.AllowNull)
        return Diferencia::Columna;

    QString value;
    const QString liveDefault = mayusculas(live.DefaultValue);
    if (valorDefault(line, value)) {
        // The server reports a zero time or date written out in full, so a definition's 0 is
        // brought to the same form; otherwise the column would be changed again at every pass.
        if (value == QLatin1String("0") && baseType == QLatin1String("TIME"))
            value = QStringLiteral("00:00:00");
        else if (value == QLatin1String("0") && baseType == QLatin1String("DATE"))
            value = QStringLiteral("0000-00-00");
        // A definition's CURRENT_TIMESTAMP and a live current_timestamp() both end up as
        // CURRENT_TIMESTAMP here, and the column counts as equal.
        if (formaDefault(value) != formaDefault(liveDefault))
            return Diferencia::Columna;
    } else if (line.contains(QLatin1String("NULL")) && !notNull && liveDefault != QLatin1String("NULL")) {
        return Diferencia::Columna;
    }

    if (valorComentario(line) != mayusculas(live.Comment))
        return Diferencia::Columna;
    return Diferencia::Ninguna;
}

// One table pass: the live table, what the definition names, and the statements that close the gap.
class RevisionTabla {
public:
    RevisionTabla(NvkConnection *conexion, const QString &tabla)
        : conexion_(conexion),
          tabla_(tabla),
          quoted_(IdentificadorMySQL(tabla)),
          campos_(leeCampos(conexion, quoted_))
    {}

    void revisaLinea(const QString &raw)
    {
        const QString line = normaliza(raw);
        if (!esLineaNoColumna(line)) {
            revisaColumna(raw, line);
            return;
        }
        const QString up = mayusculas(line);
        if (up.contains(QLatin1String("ENGINE="))) {
            // The position comes from the upper-cased copy but cuts `line`, which works because
            // both have the same length. "ENGINE=MyISAM;" gives MYISAM; termina compares it
            // without regard to case.
            const qsizetype at = up.indexOf(QLatin1String("ENGINE=")) + 7;
            const qsizetype semicolon = line.indexOf(QLatin1Char(';'), at);
            motor_ = (semicolon < 0 ? line.mid(at) : line.mid(at, semicolon - at)).trimmed();
        } else if (up.contains(QLatin1String("PRIMARY KEY"))) {
            revisaLlavePrimaria(line);
        } else if (up.contains(QLatin1String("FOREIGN KEY"))) {
            // The raw line is used because table names can be case-sensitive on the server, and
            // the upper-cased line could name a table that does not exist. The keys are only
            // collected here; termina compares them as a set.
            llavesDefinidas_.append(LeeLlaveForanea(clausulaColumna(raw)));
        } else if (up.contains(QLatin1String("INDEX"))) {
            revisaIndice(line);
        }
    }

    // Engine, foreign keys and, when asked, the columns the definition does not name.
    void termina(bool dropExtraColumns)
    {
        std::unique_ptr<TNVKZQuery> query = AbreQry(conexion_, QStringLiteral("show create table ") + quoted_);
        // The second column of the answer holds the CREATE text; the first is the table's name.
        const QString createText = query->value(0, 1).toString();
        query.reset();

        TForeignKeyArray vivas = llavesVivas(createText);
        const qsizetype engineAt = createText.indexOf(QLatin1String("ENGINE="), 0, Qt::CaseInsensitive);
        if (engineAt >= 0) {
            const QString liveEngine = palabras(createText.mid(engineAt + 7)).value(0);
            // The engine is settled before any foreign key is added, because InnoDB enforces
            // foreign keys while MyISAM accepts the clause and ignores it.
            if (liveEngine.compare(motor_, Qt::CaseInsensitive) != 0)
                ejecuta(conexion_, QStringLiteral("ALTER TABLE ") + quoted_ + QStringLiteral(" ENGINE=") + motor_);
        }

        // Going backwards lets removeAt drop an entry without shifting those still to be visited.
        // Afterwards `vivas` holds only the keys that match the definition.
        for (qsizetype i = vivas.size() - 1; i >= 0; --i) {
            if (contieneLlave(llavesDefinidas_, vivas[i]))
                continue;
            ejecuta(conexion_, QStringLiteral("ALTER TABLE ") + quoted_ + QStringLiteral(" DROP FOREIGN KEY ")
                                   + IdentificadorMySQL(vivas[i].Name));
            vivas.removeAt(i);
        }
        for (const TForeignKey &key : std::as_const(llavesDefinidas_)) {
            // A key whose rule has changed matches nothing on either side: the loop above has
            // dropped the old one and this loop adds it in its new form.
            if (contieneLlave(vivas, key))
                continue;
            QString sql = QStringLiteral("ALTER TABLE %1 ADD FOREIGN KEY (%2) REFERENCES %3 (%4)")
                              .arg(quoted_, key.Columns, key.ReferencedTable, key.ReferencedColumns);
            // An empty action leaves the clause out and the server applies its own default.
            if (!key.OnDelete.isEmpty())
                sql += QStringLiteral(" ON DELETE ") + key.OnDelete;
            if (!key.OnUpdate.isEmpty())
                sql += QStringLiteral(" ON UPDATE ") + key.OnUpdate;
            ejecuta(conexion_, sql);
        }

        // Surplus columns go last, after the foreign keys the definition lacks, since InnoDB
        // refuses to drop a column that a key still uses. The list of defined names must be
        // complete by now, or columns named in later lines would count as surplus.
        if (dropExtraColumns)
            eliminaSobrantes();
    }

private:
    void revisaLlavePrimaria(const QString &line)
    {
        QStringList wanted;
        for (const QString &column : entreParentesis(line, 0).split(QLatin1Char(',')))
            wanted.append(mayusculas(column.trimmed()));
        const QString wantedText = wanted.join(QLatin1Char(','));

        QStringList live;
        for (const IndiceVivo &row : leeIndices(conexion_, quoted_))
            if (row.keyName.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)
                live.append(row.columnName);
        live.sort(Qt::CaseInsensitive);
        const QString liveText = mayusculas(live.join(QLatin1Char(',')));

        if (wantedText == liveText)
            return;
        const QString alter = QStringLiteral("ALTER TABLE ") + quoted_;
        // Drop and add share one ALTER, so the table has no moment without a key; MySQL refuses an
        // AUTO_INCREMENT column that is not part of one.
        if (!wantedText.isEmpty() && !liveText.isEmpty())
            ejecuta(conexion_,
                    alter + QStringLiteral(" DROP PRIMARY KEY, ADD PRIMARY KEY(") + wantedText + QLatin1Char(')'));
        else if (liveText.isEmpty())
            ejecuta(conexion_, alter + QStringLiteral(" ADD PRIMARY KEY(") + wantedText + QLatin1Char(')'));
        else
            ejecuta(conexion_, alter + QStringLiteral(" DROP PRIMARY KEY"));
    }

    void revisaIndice(const QString &line)
    {
        // From "UNIQUE INDEX IDXCLAVE(CLAVE)" the name is what stands between INDEX (5 characters)
        // and the parenthesis, IDXCLAVE, and the column list is CLAVE.
        const qsizetype at = line.indexOf(QLatin1String("INDEX"));
        const qsizetype open = line.indexOf(QLatin1Char('('), at);
        QString name = (open < 0 ? line.mid(at + 5) : line.mid(at + 5, open - at - 5)).trimmed();
        name.remove(QLatin1Char('`'));
        const QString columns = entreParentesis(line, at);
        QString kind;
        if (line.contains(QLatin1String("UNIQUE")))
            kind = QStringLiteral("UNIQUE ");
        else if (line.contains(QLatin1String("FULLTEXT")))
            kind = QStringLiteral("FULLTEXT ");
        else if (line.contains(QLatin1String("SPATIAL")))
            kind = QStringLiteral("SPATIAL ");

        const QList<IndiceVivo> rows = leeIndices(conexion_, quoted_);
        const auto found = std::find_if(rows.begin(), rows.end(), [&](const IndiceVivo &row) {
            return row.keyName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found != rows.end()) {
            // Only the first column of the live index is compared with the whole column list.
            if (found->columnName.compare(QString(columns).remove(QLatin1Char('`')), Qt::CaseInsensitive) == 0)
                return;
            ejecuta(conexion_, QStringLiteral("ALTER TABLE ") + quoted_ + QStringLiteral(" DROP INDEX ")
                                   + IdentificadorMySQL(name));
        }
        // Reached both when the index does not exist and when it has just been dropped, so one
        // statement serves for creating and for replacing.
        ejecuta(conexion_, QStringLiteral("CREATE ") + kind + QStringLiteral("INDEX ") + IdentificadorMySQL(name)
                               + QStringLiteral(" ON ") + quoted_ + QStringLiteral(" (") + columns + QLatin1Char(')'));
    }

    void revisaColumna(const QString &raw, const QString &line)
    {
        const QString written = raw.trimmed();
        qsizetype nameEnd = 0;
        const QString name = leeIdentificador(written, 0, nameEnd);
        const QString upperName = mayusculas(name);
        // The name is noted before any early return, so that eliminaSobrantes knows the column as
        // defined whatever happens to it here.
        definidas_.append(upperName);
        // The clause is taken from the raw line because defaults, enumerated values and comments
        // must reach the server in their own case.
        const QString clause = clausulaColumna(raw);
        const QString alter = QStringLiteral("ALTER TABLE ") + quoted_;
        const QString primaryKey = QStringLiteral(",ADD PRIMARY KEY  (") + IdentificadorMySQL(name) + QLatin1Char(')');

        // campos_ holds upper-case names, hence the search with upperName. It is a snapshot from
        // before the pass and does not show columns added since.
        const auto live = std::find_if(campos_.cbegin(), campos_.cend(),
                                       [&](const TFieldDef &field) { return field.Name.trimmed() == upperName; });
        if (live == campos_.cend()) {
            if (!line.contains(QLatin1String("AUTO_INCREMENT"))) {
                ejecuta(conexion_, alter + kLineBreak + QStringLiteral("ADD COLUMN ") + clause);
                return;
            }
            // A new auto-increment column becomes the first column and the table's primary key.
            QStringList sql{alter};
            // MySQL allows one AUTO_INCREMENT column and requires it to be a key, so the old
            // primary key goes and the new one comes in the same statement. The pieces read: ALTER
            // TABLE t, DROP PRIMARY KEY, ADD COLUMN ..., FIRST, ADD PRIMARY KEY (column). The drop
            // is added only when a key exists, since dropping a missing one is an error.
            if (tieneIndice(conexion_, quoted_, QStringLiteral("PRIMARY")))
                sql << QStringLiteral("DROP PRIMARY KEY,");
            sql << QStringLiteral("ADD COLUMN ") + clause;
            if (!line.contains(QLatin1String("FIRST")))
                sql << QStringLiteral(" FIRST");
            sql << primaryKey;
            ejecuta(conexion_, sql.join(kLineBreak));
            return;
        }

        // nameEnd was measured on the trimmed raw line and fits `line` too, because normalising
        // keeps the length up to the final comma.
        const Diferencia difference = comparaColumna(line, line.mid(nameEnd), *live);
        if (difference == Diferencia::Ninguna)
            return;
        // This must come before the ALTER: once the column has been changed, the original values
        // can no longer be compared.
        rehusaSiRedondea(name, palabras(line.mid(nameEnd)).value(0));
        QStringList sql{alter};
        const bool rebuildKey = difference == Diferencia::AutoIncremento;
        if (rebuildKey && tieneIndice(conexion_, quoted_, QStringLiteral("PRIMARY")))
            sql << QStringLiteral("DROP PRIMARY KEY,");
        // CHANGE COLUMN takes the old name and then a full clause beginning with the new one; here
        // both are the same name. The clause replaces the whole definition, which is why finding
        // the first difference is enough.
        sql << QStringLiteral("CHANGE COLUMN ") + IdentificadorMySQL(name) + QLatin1Char(' ') + clause;
        if (rebuildKey)
            sql << primaryKey;
        ejecuta(conexion_, sql.join(kLineBreak));
    }

    // Strict mode rounds without a word a value that fits the new type with less precision; the change is
    // refused when any stored value of the column would change.
    void rehusaSiRedondea(const QString &name, const QString &type)
    {
        const QString cast = TipoQueRedondea(type);
        // Types for which strict mode itself refuses a value that does not fit need no query.
        if (cast.isEmpty())
            return;
        const QString column = IdentificadorMySQL(name);
        // Each stored value is compared with its own rounded form. For a change to DECIMAL(10,1) a
        // stored 1.25 casts to 1.3 and is counted, while 1.20 equals 1.2 and is not. <=> yields
        // true or false even if the cast gives null, so such a row counts as changed instead of
        // dropping out of the WHERE.
        const qint64 cambiarian =
            primeraColumna(conexion_, QStringLiteral("SELECT COUNT(*) FROM ") + quoted_ + QStringLiteral(" WHERE ")
                                          + column + QStringLiteral(" IS NOT NULL AND NOT (") + column
                                          + QStringLiteral(" <=> CAST(") + column + QStringLiteral(" AS ") + cast
                                          + QStringLiteral("))"))
                .value(0)
                .toLongLong();
        if (cambiarian > 0)
            throw EDatabaseError(QStringLiteral("No se cambió el campo %1 de la tabla %2 a %3: cambiaría %4 "
                                                "valores guardados.")
                                     .arg(name, quoted_, type.toLower())
                                     .arg(cambiarian));
    }

    // The CONSTRAINT ... FOREIGN KEY clauses of a live CREATE text. A clause runs to the next comma
    // outside parentheses, or to the parenthesis that closes the column list.
    static TForeignKeyArray llavesVivas(const QString &createText)
    {
        TForeignKeyArray keys;
        qsizetype at = createText.indexOf(QLatin1String("CONSTRAINT"), 0, Qt::CaseInsensitive);
        while (at >= 0) {
            // In "CONSTRAINT f FOREIGN KEY (a,b) REFERENCES t (x,y) ON DELETE CASCADE," the commas
            // between a,b and x,y lie at depth 1 and are passed over; the last one, at depth 0,
            // ends the clause. A parenthesis that takes the depth to -1 closes the table's own
            // list.
            qsizetype end = at;
            int depth = 0;
            for (; end < createText.size(); ++end) {
                const QChar c = createText.at(end);
                if (c == QLatin1Char('('))
                    ++depth;
                else if (c == QLatin1Char(')') && --depth < 0)
                    break;
                else if (c == QLatin1Char(',') && depth == 0)
                    break;
            }
            const QString clause = createText.mid(at, end - at);
            // Other named constraints, such as CHECK, are passed over here.
            if (clause.contains(QLatin1String("FOREIGN KEY"), Qt::CaseInsensitive))
                keys.append(LeeLlaveForanea(clause));
            // The search goes on from the end of the clause, so the same CONSTRAINT is not found
            // twice.
            at = createText.indexOf(QLatin1String("CONSTRAINT"), end, Qt::CaseInsensitive);
        }
        return keys;
    }

    static bool contieneLlave(const TForeignKeyArray &keys, const TForeignKey &key)
    {
        return std::any_of(keys.begin(), keys.end(), [&](const TForeignKey &k) { return LlavesIguales(k, key); });
    }

    // Whether some row holds a value in the column.
    bool tieneDatos(const QString &columna) const
    {
        const QString columnaSQL = IdentificadorMySQL(columna);
        // Any value other than null counts as data, also 0 and an empty text. A NOT NULL column
        // therefore counts as filled as soon as the table has a row. LIMIT 1 lets the server stop
        // at the first hit.
        return !primeraColumna(conexion_, QStringLiteral("SELECT 1 FROM ") + quoted_ + QStringLiteral(" WHERE ")
                                              + columnaSQL + QStringLiteral(" IS NOT NULL LIMIT 1"))
                    .isEmpty();
    }

    // Drops the live columns the definition does not name. A column that holds data in any row stays:
    // another program sharing the table may have added it, and its data is not ours to throw away.
    void eliminaSobrantes()
    {
        QStringList failed;
        QStringList conservadas;
        // Only columns that existed when the pass began are looked at, so one added during it
        // cannot be dropped here.
        for (const TFieldDef &field : std::as_const(campos_)) {
            if (definidas_.contains(field.Name, Qt::CaseInsensitive))
                continue;
            if (tieneDatos(field.Name)) {
                conservadas.append(field.Name);
                continue;
            }
            // Each drop has its own try, so a column that cannot be removed does not keep the rest
            // from being handled.
            try {
                ejecuta(conexion_, QStringLiteral("ALTER TABLE ") + quoted_ + QStringLiteral(" DROP COLUMN ")
                                       + IdentificadorMySQL(field.Name));
            } catch (const Exception &) {
                // A column that cannot go (the table's last one, say) stays; developers are told below.
                if (IsDebugMode())
                    failed.append(field.Name);
            }
        }
        if (!failed.isEmpty())
            Prompts::showMessage(QStringLiteral("No se logro eliminar los campos ") + failed.join(QStringLiteral(", "))
                                 + QStringLiteral(" de la tabla ") + tabla_);
        if (!conservadas.isEmpty())
            WriteLog(QStringLiteral("RevisaDBMySQL: se conservan los campos con datos ")
                     + conservadas.join(QStringLiteral(", ")) + QStringLiteral(" de la tabla ") + tabla_
                     + QStringLiteral(", que la definición no incluye"));
    }

    NvkConnection *conexion_;
    QString tabla_;
    // Must stay declared before campos_: members are initialised in the order of declaration, and
    // reading the columns needs the quoted name.
    QString quoted_;
    TFieldDefArray campos_;
    QStringList definidas_;
    TForeignKeyArray llavesDefinidas_;
    // The engine expected when the definition has no ENGINE line, the same one TerminaTabla
    // writes.
    QString motor_ = QStringLiteral("MyISAM");
};

// IndexKind of AgregaCampoConIndice is the position in this list. The blank at the end of each
// word lets it be put directly before INDEX.
const char *const kIndexKinds[] = {"", "UNIQUE ", "FULLTEXT ", "SPATIAL "};

// The position of a line is its bit in StandardColumns, so changing the order would change what
// existing callers get.
const char *const kStandardLines[] = {
    "ID int(11) NOT NULL auto_increment,",
    "PRIMARY KEY  (ID),",
    "TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,",
    "Borrado TINYINT(1) UNSIGNED DEFAULT 0,",
    "Extra BLOB NULL,",
};

// Runs a function, procedure or trigger script: statements separated by the definition's delimiter.
void ejecutaScript(NvkConnection *conexion, const TDBObjectDefinition &Definition)
{
    const QString text = Definition.Text();
    // The server takes one statement per call, while a method's body holds semicolons of its own;
    // splitting at the separate delimiter keeps the body whole. The delimiter must therefore not
    // occur inside a body. An empty one sends the text as a single statement.
    const QStringList statements =
        Definition.Delimiter.isEmpty() ? QStringList{text} : text.split(Definition.Delimiter);
    for (const QString &statement : statements)
        if (!statement.trimmed().isEmpty())
            ejecuta(conexion, statement.trimmed());
}

void revisaMetodo(NvkConnection *conexion, const TDBObjectDefinition &Definition)
{
    // Anything other than a function or a procedure is treated as a trigger; RevisaElemento calls
    // this for those three types only.
    const char *kind = Definition.ObjectType == otFuncion         ? "FUNCTION"
                       : Definition.ObjectType == otProcedimiento ? "PROCEDURE"
                                                                  : "TRIGGER";
    const QString drop =
        QStringLiteral("DROP %1 IF EXISTS ").arg(QLatin1String(kind)) + IdentificadorMySQL(Definition.Name);
    // Dropping and creating are tried apart so that the saved file and the message name the step
    // that failed. Both errors go on to the caller.
    try {
        ejecuta(conexion, drop);
    } catch (const Exception &error) {
        guardaDebug(QStringLiteral("DropMethod_") + Definition.Name, drop + kLineBreak, error);
        Prompts::showError(QStringLiteral("Error en la instruccion ") + drop);
        throw;
    }
    try {
        // The old method is gone by now, and MySQL does not roll back a DROP, so a failure here
        // leaves the database without it until a later pass succeeds.
        ejecutaScript(conexion, Definition);
    } catch (const Exception &error) {
        guardaDebug(QStringLiteral("CreateMethod_") + Definition.Name, Definition.Text(), error);
        Prompts::showError(QStringLiteral("Error en la instruccion ") + Definition.Text());
        throw;
    }
}

}  // namespace

QString TDBObjectDefinition::Text() const
{
    QString text;
    // Each line gets a break, the last one included.
    for (const QString &line : *this)
        text += line + kLineBreak;
    return text;
}

TForeignKey LeeLlaveForanea(const QString &Texto)
{
    QString text = Texto;
    // Backquotes are removed first, so that a definition written without them equals the server's
    // text, which has them.
    text.remove(QLatin1Char('`'));
    TForeignKey key;
    const qsizetype constraint = text.indexOf(QLatin1String("CONSTRAINT"), 0, Qt::CaseInsensitive);
    // 10 is the length of CONSTRAINT. Without that word the name stays empty, as is usual for keys
    // written in a definition.
    if (constraint >= 0)
        key.Name = palabras(text.mid(constraint + 10)).value(0);
    const qsizetype foreign = text.indexOf(QLatin1String("FOREIGN KEY"), 0, Qt::CaseInsensitive);
    const QString rest = foreign < 0 ? text : text.mid(foreign + 11);

    qsizetype after = 0;
    key.Columns = entreParentesis(rest, 0, &after);
    // The search starts after the column list, so a column called References is not taken for the
    // keyword. "FOREIGN KEY (Cliente) REFERENCES clientes(ID) ON DELETE CASCADE" gives Cliente,
    // clientes, ID and CASCADE, with an empty OnUpdate.
    const qsizetype references = rest.indexOf(QLatin1String("REFERENCES"), after, Qt::CaseInsensitive);
    if (references >= 0) {
        qsizetype at = references + 10;
        while (at < rest.size() && rest.at(at).isSpace())
            ++at;
        qsizetype end = at;
        // The table's name ends at a blank or at the parenthesis, so both clientes (ID) and
        // clientes(ID) are read alike.
        while (end < rest.size() && rest.at(end) != QLatin1Char('(') && !rest.at(end).isSpace())
            ++end;
        key.ReferencedTable = rest.mid(at, end - at);
        key.ReferencedColumns = entreParentesis(rest, end);
    }
    key.OnDelete = accionLlave(rest, QStringLiteral("ON DELETE"));
    key.OnUpdate = accionLlave(rest, QStringLiteral("ON UPDATE"));
    return key;
}

bool LlavesIguales(const TForeignKey &A, const TForeignKey &B)
{
    const auto same = [](const QString &a, const QString &b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    // The names are left out of the comparison: a definition may give none, and the server then
    // makes one up, so comparing them would rebuild the key at every pass.
    return same(A.Columns, B.Columns) && same(A.ReferencedTable, B.ReferencedTable)
           && same(A.ReferencedColumns, B.ReferencedColumns) && same(A.OnUpdate, B.OnUpdate)
           && same(A.OnDelete, B.OnDelete);
}

void IniciaDefinicion(TDBObjectDefinition &Definition)
{
    Definition.clear();
    Definition.ObjectType = otTabla;
    Definition.Name.clear();
    // The default delimiter used by ejecutaScript; a definition whose text contains this character
    // needs another one.
    Definition.Delimiter = QStringLiteral("|");
    Definition.TableName.clear();
}

void IniciaTabla(TDBObjectDefinition &Definition, const QString &TableName, quint8 StandardColumns)
{
    IniciaDefinicion(Definition);
    Definition.ObjectType = otTabla;
    Definition.Name = TableName;
    // The parenthesis stays open on purpose: lines are appended after it and TerminaTabla closes
    // it.
    Definition.append(QStringLiteral("CREATE TABLE ") + IdentificadorMySQL(TableName) + QStringLiteral(" ("));
    AgregaCamposEstandar(Definition, StandardColumns);
}

void AgregaCamposEstandar(TDBObjectDefinition &Definition, quint8 StandardColumns)
{
    for (int bit = 0; bit < 5; ++bit) {
        // Bits are read from the lowest: 7 (binary 111) adds the ID column, its primary key and
        // TS, in that order.
        if (!(StandardColumns & (1 << bit)))
            continue;
        const QString line = QLatin1String(kStandardLines[bit]);
        const bool present = std::any_of(Definition.begin(), Definition.end(), [&](const QString &existing) {
            // A line already present is recognised without regard to case, so calling this twice
            // does not repeat it. Only the whole line counts: the same column written differently
            // is not recognised.
            return mayusculas(existing.trimmed()) == mayusculas(line);
        });
        if (!present)
            Definition.append(line);
    }
}

int AgregaCampoConIndice(TDBObjectDefinition &Definition, const QString &ColumnLine, int IndexKind)
{
    if (IndexKind < 0 || IndexKind > 3)
        throw EAssertionFailed(QStringLiteral("Tipo de índice no válido: %1").arg(IndexKind));
    const QString line = ColumnLine.trimmed();
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    // A line without a blank has no type after its name; nothing is added and -1 tells the caller
    // so.
    if (blank < 0)
        return -1;
    QString name = line.left(blank);
    QString rest = line.mid(blank + 1);
    if (!rest.endsWith(QLatin1Char(',')))
        rest += QLatin1Char(',');
    Definition.append(name + QLatin1Char(' ') + rest);
    if (name.startsWith(QLatin1Char('`')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('`')))
        name.chop(1);
    // "`Clave` VARCHAR(20) NOT NULL" with IndexKind 1 adds that line with a comma, and then
    // "UNIQUE INDEX IDXClave(Clave),".
    Definition.append(QLatin1String(kIndexKinds[IndexKind]) + QStringLiteral("INDEX IDX") + name + QLatin1Char('(')
                      + name + QStringLiteral("),"));
    // The position of the index line; the column line stands just before it.
    return int(Definition.size() - 1);
}

void TerminaTabla(TDBObjectDefinition &Definition)
{
    TDBObjectDefinition &d = Definition;
    const auto startsWith = [&](qsizetype i, const char *prefix) {
        return mayusculas(d[i].trimmed()).startsWith(QLatin1String(prefix));
    };

    qsizetype closing = -1;
    // While the parenthesis opened by CREATE TABLE is unclosed the text is unbalanced and
    // `closing` stays -1. In a balanced text the last line holding a ")" is the closing one.
    if (ParentesisBalanceados(d.Text()))
        for (qsizetype i = d.size() - 1; i >= 0 && closing < 0; --i)
            if (d[i].contains(QLatin1Char(')')))
                closing = i;
    qsizetype collate = -1;
    qsizetype engine = -1;
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (startsWith(i, "COLLATE="))
            collate = i;
        if (startsWith(i, "ENGINE="))
            engine = i;
    }

    // Every item first gets a comma, whatever the caller wrote, and the last one loses it again
    // below. This way lines can be appended in any number without thinking of separators.
    for (qsizetype i = 0; i < d.size(); ++i) {
        if (i == closing || i == collate || i == engine || startsWith(i, "CREATE"))
            continue;
        const QString line = trimRight(d[i]);
        if (!line.isEmpty() && !line.endsWith(QLatin1Char(',')))
            d[i] = line + QLatin1Char(',');
    }

    // The earlier of the two option lines, the only one present, or -1 when there is none.
    const qsizetype firstOption = collate < 0 ? engine : engine < 0 ? collate : std::min(collate, engine);
    qsizetype lastItem = -1;
    // The last item stands before the options, or at the end when there are none, or before a line
    // that is just ")". If the closing line also holds an item, lastItem stays -1: that item is
    // the last and was given no comma above.
    if (closing < 0)
        lastItem = firstOption >= 0 ? firstOption - 1 : d.size() - 1;
    else if (d[closing].trimmed() == QLatin1String(")"))
        lastItem = closing - 1;
    if (lastItem >= 0) {
        QString line = d[lastItem].trimmed();
        if (line.endsWith(QLatin1Char(',')))
            line.chop(1);
        d[lastItem] = line;
    }

    if (closing < 0) {
        if (firstOption < 0) {
            d.append(QStringLiteral(")"));
        } else {
            // The inserted line pushes both options down by one, so their positions are moved
            // along for the tests that follow.
            d.insert(firstOption, QStringLiteral(")"));
            if (collate >= 0)
                ++collate;
            if (engine >= 0)
                ++engine;
        }
    }
    // The collation goes before an ENGINE line, so that a closing ";" stays the statement's end.
    if (collate < 0) {
        if (engine >= 0)
            d.insert(engine++, QStringLiteral("COLLATE='utf8_general_ci'"));
        else
            d.append(QStringLiteral("COLLATE='utf8_general_ci'"));
    }
    if (engine < 0)
        d.append(QStringLiteral("ENGINE=MyISAM;"));
}

void ValidaUniones(const TDBObjectDefinition &Definition)
{
    const QString text = Definition.Text();
    const QString keyword = QStringLiteral("UNION");
    // Without any UNION `at` is -1 and neither loop does anything.
    qsizetype at = text.indexOf(keyword, 0, Qt::CaseInsensitive);
    while (at >= 0 && mayusculas(PalabraDesde(text, int(at - 1))) != keyword)
        at = text.indexOf(keyword, at + 1, Qt::CaseInsensitive);
    // From the first UNION that stands as a word of its own, each must be followed by DISTINCT or
    // ALL; a bare one stops the whole revision before a connection is made.
    for (; at >= 0; at = text.indexOf(keyword, at + 1, Qt::CaseInsensitive)) {
        const QString next = mayusculas(PalabraDesde(text, int(at)));
        if (next != QLatin1String("DISTINCT") && next != QLatin1String("ALL"))
            throw EAssertionFailed(QStringLiteral("UNION sin validar en definición SQL: ") + text);
    }
}

void RevisaTabla(TDBObjectDefinition &Definition, const TRevisionTabla &Context)
{
    assertUserInterfaceThread();
    const QString tabla = nombreTabla(Definition);
    // The name found in the SQL replaces the one the caller set, so that messages and saved files
    // name the table really handled.
    Definition.Name = tabla;
    // Compared without regard to case because a server may list table names in lower case. A table
    // that is missing is created from its whole text and needs no pass over its lines.
    if (!Context.Tablas.contains(tabla, Qt::CaseInsensitive)) {
        const QString sql = Definition.Text();
        try {
            ejecuta(Context.Conexion, sql);
        } catch (const Exception &error) {
            // Unlike the errors of methods and views, a failed creation is saved, shown to the
            // user and not thrown on, so the caller continues.
            guardaDebug(QStringLiteral("CreateTable_") + tabla, sql, error);
            Prompts::messageBox(Prompts::Icon::Error, QString(),
                                QStringLiteral("No fué posiblñe crear la tabla: ") + tabla + kLineBreak
                                    + QStringLiteral("Error: ") + error.className() + kLineBreak + error.message(),
                                Prompts::Ok);
        }
        return;
    }

    RevisionTabla revision(Context.Conexion, tabla);
    SetProgressMax(Context.Nivel, int(Definition.size()));
    for (const QString &line : std::as_const(Definition)) {
        // A line may alter the table at once. MySQL commits each ALTER by itself, so an error
        // halfway leaves the earlier changes in place; running the pass again finds those lines
        // equal and goes on from there.
        revision.revisaLinea(line);
        StepProgress(Context.Nivel, 1);
    }
    revision.termina(Context.DropExtraColumns);
}

void RevisaElemento(const QString &Host, const QString &Database, const QString &User, const QString &Password,
                    TDBObjectDefinition &Definition, bool DropExtraColumns)
{
    assertUserInterfaceThread();
    ProgressScope progress(2, QStringLiteral("Revisando elemento: ") + Definition.Name);
    ValidaUniones(Definition);

    // The connection belongs to this call alone, so the strict mode set below applies to this
    // session and ends with it. With an empty mode CONCAT gives ",STRICT_ALL_TABLES", and TRIM
    // takes the leading comma away.
    NvkConnection conexion;
    QString errores;
    // A failure to connect surfaces as the error of the first statement below.
    ConectaBD(&conexion, Host, Database, errores, Password, User);
    // Strict mode: a change that would cut or clip stored values fails with the server's error instead of
    // truncating them silently on a server whose default mode is lenient.
    EjecutaSQL(&conexion, QStringLiteral("SET SESSION sql_mode = TRIM(BOTH ',' FROM CONCAT(@@SESSION.sql_mode, "
                                         "',STRICT_ALL_TABLES'))"));

    switch (Definition.ObjectType) {
    case otTabla: {
        TRevisionTabla context;
        context.Conexion = &conexion;
        context.Tablas = primeraColumna(&conexion, QStringLiteral("SHOW TABLES"));
        context.Tablas.sort(Qt::CaseInsensitive);
        context.Nivel = progress.level();
        context.DropExtraColumns = DropExtraColumns;
        RevisaTabla(Definition, context);
        break;
    }
    case otVista: {
        // A view holds no data of its own, so it is replaced without comparing it first.
        const QString drop = QStringLiteral("DROP VIEW IF EXISTS ") + IdentificadorMySQL(Definition.Name);
        try {
            ejecuta(&conexion, drop);
        } catch (const Exception &) {
            Prompts::showError(QStringLiteral("Error en la instruccion ") + drop);
            throw;
        }
        ejecuta(&conexion, Definition.Text());
        break;
    }
    case otSentencia: ejecuta(&conexion, Definition.Text()); break;
    case otIndice: {
        const QString table = IdentificadorMySQL(Definition.TableName);
        // MySQL has no IF EXISTS for dropping an index, so its presence is asked first. TableName
        // must be set for this type, and the definition's text must be the complete statement that
        // creates the index.
        if (tieneIndice(&conexion, table, Definition.Name))
            ejecuta(&conexion, QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP INDEX ")
                                   + IdentificadorMySQL(Definition.Name));
        ejecuta(&conexion, Definition.Text());
        break;
    }
    case otFuncion:
    case otProcedimiento:
    case otTrigger: revisaMetodo(&conexion, Definition); break;
    // Other types run nothing, though by now the connection has been set to strict mode.
    default: break;
    }
}

void SetRevisaObserver(std::function<void(const QString &Sentencia)> Observer)
{
    // Replaces the previous observer; an empty function switches the reporting off, since ejecuta
    // tests it before calling.
    revisaObserver() = std::move(Observer);
}

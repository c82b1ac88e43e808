/*
 * Text helpers without shared mutable state: SQL literals, message formatting, version comparison,
 * list lookup and letter classes. Each takes its input by value or constant reference and returns
 * a new result, except AgregaMensaje, which appends to its argument. Messages pass through
 * FormateaMensaje, which relies on SentenceCase, and CompareVersions cuts its texts with cutPart
 * and picks the comparison with SoloDigitos.
 */
#include "core/NvkStrings.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <climits>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString trimLeft(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

QString trimRight(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

bool isAsciiLower(QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }

// Letters of words for PalabraDesde: a–z without h, and ñ.
bool isSmallLetter(QChar c) { return (isAsciiLower(c) && c != QLatin1Char('h')) || c == QChar(0x00F1); }

// Cuts the text before the first "." out of rest; both pieces trimmed.
QString cutPart(QString &rest)
{
    // Without a dot the whole text is the part and rest becomes empty, which ends the loop in
    // CompareVersions.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    const QString part = (dot < 0 ? rest : rest.left(dot)).trimmed();
    rest = dot < 0 ? QString() : rest.mid(dot + 1).trimmed();
    return part;
}

// Numeric comparison of two digit texts of any length.
int compareDigits(const QString &a, const QString &b)
{
    bool okA = false;
    bool okB = false;
    const qlonglong x = a.toLongLong(&okA);
    const qlonglong y = b.toLongLong(&okB);
    // Texts of digits alone are never negative, so x - y cannot overflow. The clamp keeps the sign
    // when the difference does not fit an int: 5000000000 against 1 gives INT_MAX.
    if (okA && okB)
        return int(std::clamp(x - y, qlonglong(INT_MIN), qlonglong(INT_MAX)));
    // Too long for 64 bits: the longer number without leading zeros is the greater one.
    QString left = a;
    QString right = b;
    // The last digit stays even when it is a zero, so "000" becomes "0" and not an empty text.
    while (left.size() > 1 && left.startsWith(QLatin1Char('0')))
        left.remove(0, 1);
    while (right.size() > 1 && right.startsWith(QLatin1Char('0')))
        right.remove(0, 1);
    if (left.size() != right.size())
        return left.size() < right.size() ? -1 : 1;
    // With equal lengths, the order of the characters is the order of the numbers.
    return left.compare(right);
}

}  // namespace

// Escapes only, without the enclosing quotes, which CadenaMySQL adds.
QString EscapaMySQL(const QString &Texto)
{
    QString result = Texto;
    // Backslashes must go first: the later replacements add backslashes of their own, which would
    // be doubled here.
    result.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    result.replace(QChar(0), QStringLiteral("\\0"));
    result.replace(QChar(8), QStringLiteral("\\b"));
    result.replace(QChar(9), QStringLiteral("\\t"));
    result.replace(QChar(10), QStringLiteral("\\n"));
    result.replace(QChar(13), QStringLiteral("\\r"));
    result.replace(QChar(26), QStringLiteral("\\Z"));
    result.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    result.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return result;
}

QString CadenaMySQL(const QString &Texto) { return QLatin1Char('\'') + EscapaMySQL(Texto) + QLatin1Char('\''); }

// Doubles single quotes and leaves backslashes alone, so "it's" becomes 'it''s'. It is not
// interchangeable with CadenaMySQL, which escapes with backslashes.
QString CadenaSQL(const QString &Texto)
{
    QString inner = Texto;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Fractions of a second are dropped. An invalid date gives a pair of quotes with nothing inside,
// not NULL.
QString FechaHoraSQL(const QDateTime &Fecha)
{
    return QLatin1Char('\'') + Fecha.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
}

QString FechaSQL(const QDate &Fecha)
{
    return QLatin1Char('\'') + Fecha.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// Makes a message a dashed item with indented continuation lines: "ERROR EN LINEA 3" followed by
// "fin" gives "- Error en linea 3." and "  Fin.". A line that already has its prefix keeps its
// letter case, so formatted text can pass through again.
QString FormateaMensaje(const QString &Texto)
{
    const QString trimmed = Texto.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The pair comes first in the pattern, so that CR LF counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = trimmed.split(lineBreak);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString &line = lines[i];
        const QString prefix = i == 0 ? QStringLiteral("- ") : QStringLiteral("  ");
        if (!line.startsWith(prefix))
            line = prefix + SentenceCase(trimLeft(line));
        // A line of blanks stays empty; every other line is closed with a period.
        line = trimRight(line);
        if (!line.isEmpty() && !line.endsWith(QLatin1Char('.')) && !line.endsWith(QLatin1Char(':')))
            line += QLatin1Char('.');
    }
    return lines.join(kCrLf).trimmed();
}

void AgregaMensaje(const QString &Mensaje, QString &Texto)
{
    if (!Texto.isEmpty())
        Texto += kCrLf;
    Texto += FormateaMensaje(Mensaje);
}

QString FormatErrorList(const QStringList &Lista)
{
    QStringList lines;
    lines.reserve(Lista.size());
    // A leading backslash and asterisk mark a line to be taken literally: the mark is removed and
    // the rest is not formatted.
    for (const QString &line : Lista)
        lines << (line.startsWith(QStringLiteral("\\*")) ? line.mid(2) : FormateaMensaje(line));
    return lines.join(kCrLf);
}

// The sign of the result tells the order, not its size. Parts made of digits compare as numbers,
// so "1.10" is above "1.9"; otherwise the two parts compare as text, already in upper case. A
// positive N limits how many parts are looked at.
int CompareVersions(const QString &A, const QString &B, int N)
{
    QString restA = A.trimmed().toUpper();
    QString restB = B.trimmed().toUpper();
    if (restA == restB)
        return 0;
    int result = 0;
    int compared = 0;
    do {
        const QString partA = cutPart(restA);
        const QString partB = cutPart(restB);
        result = SoloDigitos(partA) && SoloDigitos(partB) ? compareDigits(partA, partB)
                                                          : partA.compare(partB, Qt::CaseSensitive);
        ++compared;
    } while (result == 0 && !restA.isEmpty() && !restB.isEmpty() && (N <= 0 || compared < N));
    // Leftover parts decide only while N asks for more than were compared. "1.2" against "1.2.1"
    // gives -1 with N = 3, but 0 with N = 2 or N = 0.
    if (result == 0 && compared < N) {
        if (!restA.isEmpty())
            return 1;
        if (!restB.isEmpty())
            return -1;
    }
    return result;
}

// Changes only the letters A to Z and a to z, so accented ones keep their case: "ÉXITO TOTAL"
// gives "Éxito total".
QString SentenceCase(const QString &Texto)
{
    QString result = Texto;
    for (QChar &c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    if (!result.isEmpty() && isAsciiLower(result.at(0)))
        result[0] = QChar(result.at(0).unicode() - ('a' - 'A'));
    return result;
}

// An empty text answers false, so CompareVersions compares an empty part as text.
bool SoloDigitos(const QString &Texto)
{
    if (Texto.isEmpty())
        return false;
    for (const QChar c : Texto) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool ParentesisBalanceados(const QString &Texto)
{
    return Texto.count(QLatin1Char('(')) == Texto.count(QLatin1Char(')'));
}

bool EnLista(const QString &Elemento, const QString &Separador, const QString &Lista, bool Recortar,
             bool DistingueMayusculas)
{
    // An empty list holds nothing, not even an empty element.
    if (Lista.isEmpty())
        return false;
    QString element = DistingueMayusculas ? Elemento : Elemento.toUpper();
    const QString list = DistingueMayusculas ? Lista : Lista.toUpper();
    const QString separator = DistingueMayusculas ? Separador : Separador.toUpper();
    // An empty separator would split the list into single characters, so the list is then taken as
    // one item.
    const QStringList items =
        separator.isEmpty() || !list.contains(separator) ? QStringList{list} : list.split(separator);
    if (Recortar)
        element = element.trimmed();
    // Looking for "b" in "A, B" with a comma succeeds when trimming and ignoring case; without
    // trimming, the item is " B" and does not match.
    for (const QString &item : items) {
        if ((Recortar ? item.trimmed() : item) == element)
            return true;
    }
    return false;
}

// Without a slash lastIndexOf gives -1, so the text is returned from position 0, whole.
QString DespuesDeDiagonal(const QString &Texto) { return Texto.mid(Texto.lastIndexOf(QLatin1Char('/')) + 1); }

// Drops the folder and only the last extension: "a/b.tar.gz" gives "b.tar".
QString NombreSinExtension(const QString &Ruta) { return QFileInfo(Ruta).completeBaseName(); }

// Answers 0 for a vowel, 1 for another letter and 2 for the rest, such as digits and blanks.
int TipoLetra(QChar Letra)
{
    static const QString vowels =
        QStringLiteral("AEIOUaeiou\u00C1\u00C9\u00CD\u00D3\u00DA\u00E1\u00E9\u00ED\u00F3\u00FA");
    static const QString otherLetters = QStringLiteral("\u00D1\u00F1");
    const bool asciiLetter = (Letra >= QLatin1Char('A') && Letra <= QLatin1Char('Z')) || isAsciiLower(Letra);
    if (!asciiLetter && !vowels.contains(Letra) && !otherLetters.contains(Letra))
        return 2;
    return vowels.contains(Letra) ? 0 : 1;
}

// Skips what is left of the word at Desde, then the gap, and returns the next word. In "uno dos",
// starting at 0 or 1, the position moves to 3, then to 4, and "dos" is returned. A negative start
// counts as 0, and with no further word the result is empty.
QString PalabraDesde(const QString &Texto, int Desde)
{
    qsizetype at = qMax(Desde, 0);
    while (at < Texto.size() && isSmallLetter(Texto.at(at)))
        ++at;
    while (at < Texto.size() && !isSmallLetter(Texto.at(at)))
        ++at;
    const qsizetype start = at;
    while (at < Texto.size() && isSmallLetter(Texto.at(at)))
        ++at;
    return Texto.mid(start, at - start);
}

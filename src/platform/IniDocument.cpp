/*
 * Indexes INI bytes once, then answers lookups and builds changed copies by byte offset. The
 * constructor records where the first section of each name starts and ends; findSection picks that
 * entry and findKey scans only its lines. value() decodes the line found, while withValue()
 * splices a new line into a copy of the bytes. The document's own bytes stay as they were, which
 * keeps the stored offsets valid, so a caller that wants to go on from the change builds a new
 * document from the result.
 */
#include "platform/IniDocument.h"

#include "platform/Windows1252.h"

namespace {

const QByteArray kUtf8Mark("\xEF\xBB\xBF");

// One line of the file: its text without the line end, and where the next line starts.
struct Line {
    qsizetype begin;
    qsizetype end;
    qsizetype next;
};

// For a begin inside the bytes, next is greater than begin, so the loops that step by it come to
// an end. In "a=1\r\n" from 0 the newline is at 4, which gives end 3 and next 5.
Line lineAt(const QByteArray &bytes, qsizetype begin)
{
    const qsizetype newline = bytes.indexOf('\n', begin);
    const qsizetype next = newline < 0 ? bytes.size() : newline + 1;
    qsizetype end = newline < 0 ? bytes.size() : newline;
    if (end > begin && bytes.at(end - 1) == '\r')
        --end;
    return {begin, end, next};
}

QByteArrayView textOf(const QByteArray &bytes, const Line &line)
{
    return QByteArrayView(bytes).sliced(line.begin, line.end - line.begin);
}

bool isSectionLine(QByteArrayView text) { return text.trimmed().startsWith('['); }

// "[NAME]" → "NAME", case-folded; empty when the closing bracket is missing.
QString sectionKey(QByteArrayView text)
{
    const QByteArrayView trimmed = text.trimmed();
    const qsizetype close = trimmed.indexOf(']');
    if (close < 0)
        return {};
    // Whatever follows the bracket is ignored: "[ Main ] x" gives "main".
    return Windows1252::DecodeText(trimmed.sliced(1, close - 1).trimmed()).toCaseFolded();
}

QString valueOf(QByteArrayView text)
{
    // The line must hold a "=", as those from findKey do. Blanks are trimmed before the quotes go,
    // so blanks inside the quotes survive; a lone quote stays, as it encloses nothing.
    QByteArrayView value = text.sliced(text.indexOf('=') + 1).trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.sliced(1, value.size() - 2);
    return Windows1252::DecodeText(value);
}

}  // namespace

IniDocument::IniDocument(QByteArray bytes) : bytes_(std::move(bytes))
{
    // A header on the first line is only recognised when the scan starts after the mark.
    qsizetype position = bytes_.startsWith(kUtf8Mark) ? kUtf8Mark.size() : 0;
    Section *current = nullptr;
    while (position < bytes_.size()) {
        const Line line = lineAt(bytes_, position);
        if (isSectionLine(textOf(bytes_, line))) {
            // Every header line ends the open section, a repeated name too; the lines under a
            // repeated header then belong to no section.
            if (current)
                current->body.end = line.begin;
            const QString name = sectionKey(textOf(bytes_, line));
            // Dropped before the insertion below, because adding to a QHash can move its entries.
            current = nullptr;
            if (!sections_.contains(name)) {
                current = &sections_[name];
                current->headerEnd = line.next;
                // The body runs to the end of the file until a later header shortens it.
                current->body = {line.next, bytes_.size()};
            }
        }
        position = line.next;
    }
}

const IniDocument::Section *IniDocument::findSection(const QString &section) const
{
    const auto found = sections_.constFind(section.toCaseFolded());
    return found == sections_.constEnd() ? nullptr : &found.value();
}

std::optional<IniDocument::Range> IniDocument::findKey(Range body, const QString &key) const
{
    // An empty key would otherwise match a line such as "=x".
    if (key.isEmpty())
        return std::nullopt;
    for (qsizetype position = body.begin; position < body.end;) {
        const Line line = lineAt(bytes_, position);
        position = line.next;
        const QByteArrayView text = textOf(bytes_, line);
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView name = text.first(equals).trimmed();
        // A key of n characters takes n to 3n bytes in either encoding: most lines are passed over
        // without decoding them.
        if (name.size() < key.size() || name.size() > 3 * key.size())
            continue;
        // The first matching line wins; later ones with the same key are not looked at.
        if (Windows1252::DecodeText(name).compare(key, Qt::CaseInsensitive) == 0)
            return Range{line.begin, line.end};
    }
    return std::nullopt;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const Section *found = findSection(section);
    if (!found)
        return std::nullopt;
    const auto line = findKey(found->body, key);
    if (!line)
        return std::nullopt;
    return valueOf(QByteArrayView(bytes_).sliced(line->begin, line->end - line->begin));
}

qsizetype IniDocument::insertionPoint(const Section &section) const
{
    // A section with no lines, or only blank ones, gets its new line directly under the header.
    qsizetype point = section.headerEnd;
    for (qsizetype position = section.body.begin; position < section.body.end;) {
        const Line line = lineAt(bytes_, position);
        position = line.next;
        if (!textOf(bytes_, line).trimmed().isEmpty())
            point = line.next;
    }
    return point;
}

QByteArray IniDocument::lineEnd() const
{
    // The first line end decides for the whole file; a file without one gets CR LF.
    const qsizetype newline = bytes_.indexOf('\n');
    return newline > 0 && bytes_.at(newline - 1) == '\r' ? QByteArray("\r\n")
           : newline >= 0                                ? QByteArray("\n")
                                                         : QByteArray("\r\n");
}

QByteArray IniDocument::encodeLine(const QString &text) const
{
    if (!Windows1252::IsValidUtf8(bytes_)) {
        if (const auto ansi = Windows1252::Encode(text))
            return *ansi;
    }
    return text.toUtf8();
}

QByteArray IniDocument::withValue(const QString &section, const QString &key, const QString &value) const
{
    const QByteArray entry = encodeLine(key + QLatin1Char('=') + value);
    const QByteArray eol = lineEnd();
    QByteArray result = bytes_;

    const Section *found = findSection(section);
    if (found) {
        // The range leaves out the line end, so the old one stays in place after the new text.
        if (const auto line = findKey(found->body, key))
            return result.replace(line->begin, line->end - line->begin, entry);
        const qsizetype point = insertionPoint(*found);
        // A last line without a line end gets one before the new line.
        if (point == bytes_.size() && !bytes_.endsWith('\n'))
            return result.append(eol + entry);
        return result.insert(point, entry + eol);
    }

    if (!result.isEmpty() && !result.endsWith('\n'))
        result.append(eol);
    // Finds the start of the last line by searching from before the final newline. In
    // "[A]\r\na=1\r\n" (10 bytes) the search starts at 8 and finds 4, so the line starts at 5; as
    // it is not blank, an empty line is put before the new header.
    const qsizetype lastLineStart = result.lastIndexOf('\n', result.size() - 2) + 1;
    if (!result.isEmpty() && !QByteArrayView(result).sliced(lastLineStart).trimmed().isEmpty())
        result.append(eol);
    return result.append(encodeLine(QLatin1Char('[') + section + QLatin1Char(']')) + eol + entry + eol);
}

#pragma once
// The bytes of one INI file with an index of its sections, read with the Windows profile rules: sections
// and keys without regard to case, the value is the trimmed text after the first "=", one pair of
// enclosing double quotes is removed, there are no escapes, and only the first section of a name counts.
// The bytes are kept as they are: a change replaces or adds one line and leaves every other byte alone,
// whatever the file holds (Windows-1252 text, a byte-order mark, stray binary data, LF or CR LF lines).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(QByteArray bytes);

    const QByteArray &bytes() const { return bytes_; }

    // The value, read as UTF-8 when its bytes are valid UTF-8 and as Windows-1252 otherwise.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // The file's bytes with key set to value: its line replaced (keeping the line end), or a line added
    // after the section's last non-blank line, or the section added at the end of the file. The new line
    // is written in the file's encoding: UTF-8 when the whole file is valid UTF-8, Windows-1252 otherwise
    // (UTF-8 for a text that Windows-1252 cannot hold, which still reads back right).
    QByteArray withValue(const QString &section, const QString &key, const QString &value) const;

private:
    struct Range {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    struct Section {
        Range body;               // from the line after the header up to the next header
        qsizetype headerEnd = 0;  // start of the line after the header
    };

    const Section *findSection(const QString &section) const;
    // The text of the key's line (without its line end) within the body, if any.
    std::optional<Range> findKey(Range body, const QString &key) const;
    // Where a new line of the section goes: after its last non-blank line.
    qsizetype insertionPoint(const Section &section) const;
    QByteArray encodeLine(const QString &text) const;
    QByteArray lineEnd() const;

    QByteArray bytes_;
    QHash<QString, Section> sections_;  // by case-folded name, first occurrence only
};

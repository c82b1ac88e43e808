#pragma once
// An INI file read and written key by key with the Windows profile rules: sections and keys without regard
// to case, the value is the trimmed text after the first "=", one pair of enclosing double quotes is
// removed, there are no escapes. A write replaces that one key (or adds it, creating the section or the
// file) and keeps every other line as it was. A missing file or key reads as the default.

#include <QString>
#include <QStringList>

class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A value that is not a decimal integer reads as the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Throws EInOutError when the file cannot be written; the file is then left as it was. The file is
    // written readable by its owner only, since it may hold the database password.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

private:
    QStringList readLines() const;
    // Index of the line holding key in section, or -1. sectionEnd gets the line after the section's last
    // line (or -1 when the section does not exist).
    int findKey(const QStringList &lines, const QString &section, const QString &key, int *sectionEnd) const;

    QString path_;
};

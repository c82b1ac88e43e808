#pragma once
// An INI file read and written key by key with the Windows profile rules of IniDocument. The file is read
// once and kept, shared by every IniFile of the same path; a read looks again only when the file changed
// on disk since (size, modification time or identity). A write stores only a value that differs from the
// one in the file and keeps every other byte of the file as it was. A missing file or key reads as the
// default; a file that exists but cannot be read is an error, so that nothing is written over it.

#include <QString>

class IniDocument;

class IniFile {
public:
    explicit IniFile(QString path);

    const QString &path() const { return path_; }

    // These throw EInOutError when the file exists but cannot be read.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // A value that is not a decimal integer reads as the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    bool valueExists(const QString &section, const QString &key) const;

    // Throws EInOutError when the file cannot be read or written; the file is then left as it was. The
    // file is written readable by its owner only, since it may hold the database password.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

private:
    QString path_;
};

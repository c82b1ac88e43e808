/*
 * Serves reads and writes of INI files from a process-wide cache of parsed documents. Each access
 * takes cacheLock and asks currentDocument, which compares the file's present stamp with the kept
 * one and parses the file again only when they differ. writeString builds the new bytes from that
 * document, replaces the file and then refreshes the cache entry. The integer methods go through
 * the string ones and take no lock themselves, since the mutex is not recursive.
 */
#include "platform/IniFile.h"

#include "platform/Errors.h"
#include "platform/FileContents.h"
#include "platform/IniDocument.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

namespace {

// What tells that a file changed on disk: a rewrite changes the times, a replacement the inode.
struct FileStamp {
    // The default values stand for a file that does not exist, so two such stamps compare equal.
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp &other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
               && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
               && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileStamp stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

struct CachedFile {
    FileStamp stamp;
    IniDocument document;
};

// Every INI file read by the process, by path. One lock serves them all: reads of a kept file are quick.
QMutex cacheLock;
QHash<QString, CachedFile> cache;

// The kept document of path, read again when the file changed. Called with cacheLock held.
const IniDocument &currentDocument(const QString &path)
{
    // Taken before the file is read: a change during the read leaves an older stamp behind, and
    // the next call reads again.
    const FileStamp stamp = stampOf(path);
    // The reference returned points into the cache, so it holds only until the entry or the hash
    // changes.
    CachedFile &entry = cache[path];
    // A new entry for a missing file matches at once and yields an empty document without opening
    // anything.
    if (entry.stamp == stamp)
        return entry.document;
    entry = CachedFile{};
    if (stamp.exists) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // No entry is kept for an unreadable file, and the exception stops writeString before
            // it replaces anything.
            cache.remove(path);
            throw EInOutError(QStringLiteral("No se pudo leer el archivo de configuración %1: %2. "
                                             "No se guardará ningún cambio en él.")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()));
        }
        entry.document = IniDocument(file.readAll());
    }
    entry.stamp = stamp;
    return entry.document;
}

}  // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QMutexLocker lock(&cacheLock);
    return currentDocument(path_).value(section, key).value_or(defaultValue);
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as an empty text, which fails the conversion just like "abc" or a number
    // too large for an int.
    const int value = readString(section, key).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const QMutexLocker lock(&cacheLock);
    return currentDocument(path_).value(section, key).has_value();
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QMutexLocker lock(&cacheLock);
    const IniDocument &document = currentDocument(path_);
    // A missing key has no value and so differs even from an empty text: writing "" to it still
    // adds a line.
    if (document.value(section, key) == value)
        return;
    QByteArray contents = document.withValue(section, key, value);
    FileContents::Replace(path_, document.bytes(), contents);
    // Reached only when the replacement did not throw. It overwrites the entry that document
    // refers to, so document must not be used afterwards.
    cache[path_] = CachedFile{stampOf(path_), IniDocument(std::move(contents))};
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

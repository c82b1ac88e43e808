#pragma once
// Reading and unpacking 7z archives with libarchive. An entry is taken only as a plain file whose path
// stays inside its destination folder: never absolute, never on a drive letter, never climbing with "..",
// never written through a symbolic link. Any thread; shows and logs nothing (callers do).

#include <QString>
#include <QStringList>
#include <functional>

namespace SevenZipArchive {

// The path of an entry named name below its destination folder, with "/" separators and "." steps
// dropped; empty when the name must be refused (absolute, drive letter, a ".." step, nothing left).
QString safeRelativePath(QString name);

// The paths of the archive's file entries below their folder, in archive order. Raises EInOutError when
// the archive cannot be read, an entry must be refused, or two entries name the same file (compared
// without regard to case, as on Windows: the second would silently replace the first).
QStringList fileEntries(const QString &archivePath);

// Bounds of an unpacking, so that a small hostile archive cannot fill the disk: every file together at
// most maxBytes, and, once past 16 MB, at most maxRatio times the archive's own size.
struct Limits {
    qint64 maxBytes;
    qint64 maxRatio;
};

// What extract did; filled as it goes, so it stays true when an error is raised midway.
struct Extraction {
    QStringList written;     // full paths of the files written
    QStringList refused;     // names of the entries refused
    QStringList unwritable;  // full paths that could not be written
};

// Unpacks every file entry into folder (ending in "/"; created when missing). A refused entry (also a
// second entry naming the same file) or an unwritable one is skipped and the rest goes on. Raises
// EInOutError when the folder cannot be made, the archive cannot be read, is truncated or damaged, or
// expands beyond limits; what was written until then stays in result.written for the caller to remove.
// AlEscribir, when given, hears the bytes written so far after every block.
void extract(const QString &archivePath, const QString &folder, Extraction &result, const Limits &limits,
             const std::function<void(qint64 written)> &AlEscribir = {});

}  // namespace SevenZipArchive

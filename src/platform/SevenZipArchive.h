#pragma once
// Reading and unpacking 7z archives with libarchive. An entry is taken only as a plain file whose path
// stays inside its destination folder: never absolute, never on a drive letter, never climbing with "..",
// never written through a symbolic link. Any thread; shows and logs nothing (callers do).

#include <QString>
#include <QStringList>

namespace SevenZipArchive {

// The path of an entry named name below its destination folder, with "/" separators and "." steps
// dropped; empty when the name must be refused (absolute, drive letter, a ".." step, nothing left).
QString safeRelativePath(QString name);

// The paths of the archive's file entries below their folder, in archive order. Raises EInOutError when
// the archive cannot be read or an entry must be refused.
QStringList fileEntries(const QString &archivePath);

// What extract did; filled as it goes, so it stays true when an error is raised midway.
struct Extraction {
    QStringList written;     // full paths of the files written
    QStringList refused;     // names of the entries refused
    QStringList unwritable;  // full paths that could not be written
};

// Unpacks every file entry into folder (ending in "/"; created when missing). A refused or unwritable
// entry is skipped and the rest goes on. Raises EInOutError when the folder cannot be made or the archive
// cannot be read.
void extract(const QString &archivePath, const QString &folder, Extraction &result);

}  // namespace SevenZipArchive

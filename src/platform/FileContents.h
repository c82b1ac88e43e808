#pragma once
// Replacing the whole contents of a settings file so that a failure never leaves it half written.

#include <QByteArray>
#include <QString>

namespace FileContents {

// Writes contents as the file at path, readable by its owner only (it may hold a password). The new
// contents are first written beside the file and take its name only when complete. When the folder takes
// no new file but the file itself is writable, the file is rewritten in place instead: its old contents
// are first copied to a private temporary file, which is removed once the new contents are stored; when
// the rewrite fails, the old contents are put back (and, should that fail too, the copy is kept and the
// error names it). Throws EInOutError when the file could not be written.
void Replace(const QString &path, const QByteArray &oldContents, const QByteArray &contents);

}  // namespace FileContents

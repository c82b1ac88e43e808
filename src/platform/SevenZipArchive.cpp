/*
 * Lists and unpacks 7z archives with libarchive, walking the entries once from first to last. Both
 * tasks open the archive, step through the headers and turn each name into a path below the
 * destination, empty when refused. They differ on a bad entry: listing raises an error, unpacking
 * records the name and goes on. While unpacking, data is copied block by block, and one guard
 * counts the blocks of all entries together, so the limits hold for the whole archive. The reader
 * has a single position, so an entry's data must be read before the next header is asked for.
 */
#include "platform/SevenZipArchive.h"

#include "platform/Errors.h"
#include "platform/FilePermissions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

// A truncated or broken archive, told with libarchive's own reason.
[[noreturn]] void raiseDamaged(archive *reader, const QString &path)
{
    // The text belongs to the reader, which the exception will free, so it is copied here. Without
    // a reason from libarchive the string is empty and the general wording below is used.
    const QString reason = QString::fromUtf8(archive_error_string(reader)).trimmed();
    throw EInOutError(QStringLiteral("El archivo %1 está incompleto o dañado: %2")
                          .arg(path, reason.isEmpty() ? QStringLiteral("su contenido no se puede leer") : reason));
}

ArchivePtr open7z(const QString &path)
{
    ArchivePtr reader(archive_read_new(), &archive_read_free);
    if (!reader)
        throw EInOutError(QStringLiteral("No se pudo preparar la lectura de %1").arg(path));
    // Only the 7z format is enabled, so a file of any other format fails to open and is reported
    // as damaged.
    archive_read_support_format_7zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        raiseDamaged(reader.get(), path);
    return reader;
}

// Counts what an unpacking writes and stops it at its limits.
class ExpansionGuard {
public:
    ExpansionGuard(const QString &archivePath, const SevenZipArchive::Limits &limits,
                   const std::function<void(qint64)> &listener)
        : path_(archivePath),
          archiveSize_(QFileInfo(archivePath).size()),
          limits_(limits),
          listener_(listener)
    {}

    void add(qint64 bytes)
    {
        // Counted before the caller writes the block, so the block that crosses a limit never
        // reaches the file.
        written_ += bytes;
        if (written_ > limits_.maxBytes)
            throw EInOutError(
                QStringLiteral("El contenido de %1 excede el máximo de %2 bytes").arg(path_).arg(limits_.maxBytes));
        // Example with maxRatio 100: a 1,048,576-byte archive may grow to 104,857,600 bytes. For a
        // 10,240-byte one the ratio gives 1,024,000, but the floor still lets it reach 16,777,216.
        if (written_ > kRatioFloor && written_ > archiveSize_ * limits_.maxRatio)
            throw EInOutError(
                QStringLiteral("El contenido de %1 crece más de %2 veces su tamaño").arg(path_).arg(limits_.maxRatio));
        if (listener_)
            listener_(written_);
    }

private:
    static constexpr qint64 kRatioFloor = 16 * 1024 * 1024;
    QString path_;
    qint64 archiveSize_;
    SevenZipArchive::Limits limits_;
    // A reference, not a copy: the function given to the constructor must outlive the guard.
    const std::function<void(qint64)> &listener_;
    qint64 written_ = 0;
};

// The next entry, or nullptr at the end of the archive.
archive_entry *nextEntry(archive *reader, const QString &path)
{
    archive_entry *entry = nullptr;
    const int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF)
        return nullptr;
    // More severe codes are more negative. A mere warning still comes with a usable entry and
    // passes; ARCHIVE_FAILED and ARCHIVE_FATAL raise.
    if (status < ARCHIVE_WARN)
        raiseDamaged(reader, path);
    return entry;
}

// The key under which two entry paths name the same file on Windows.
QString sameFileKey(const QString &relative) { return relative.toLower(); }

QString entryName(archive_entry *entry)
{
    // The wide form is preferred; the byte form is read as UTF-8 when there is none. With neither,
    // the empty name leads to a refusal, unless the entry is a folder.
    if (const wchar_t *wide = archive_entry_pathname_w(entry))
        return QString::fromWCharArray(wide);
    const char *name = archive_entry_pathname(entry);
    return name ? QString::fromUtf8(name) : QString();
}

bool isFolderEntry(archive_entry *entry, const QString &name)
{
    // A trailing separator of either kind marks a folder too, whatever type the entry declares.
    return archive_entry_filetype(entry) == AE_IFDIR || name.endsWith(QLatin1Char('/'))
           || name.endsWith(QLatin1Char('\\'));
}

// The entry's safe path below the destination, or empty when it is not a plain file or must be refused.
QString relativePathOf(archive_entry *entry, const QString &name)
{
    // Symbolic links, devices and other special entries stop here, so only regular files are ever
    // created.
    if (archive_entry_filetype(entry) != AE_IFREG)
        return {};
    return SevenZipArchive::safeRelativePath(name);
}

// Whether any folder on the way from folder to folder + relative (the file itself included) is a
// symbolic link, which could lead the write outside the destination.
bool passesThroughLink(const QString &folder, const QString &relative)
{
    // Folder must end in "/". With "/d/" and "a/b.txt" the paths tested are "/d/a" and
    // "/d/a/b.txt". A path that does not exist yet is not a link and passes.
    QString path = folder;
    for (const QString &part : relative.split(QLatin1Char('/'))) {
        path += part;
        if (QFileInfo(path).isSymLink())
            return true;
        path += QLatin1Char('/');
    }
    return false;
}

// Writes the data of the current entry to target. False when the file cannot be written.
bool writeEntry(archive *reader, archive_entry *entry, const QString &target, const QString &archivePath,
                ExpansionGuard &guard)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    // The data goes to a temporary file that takes the target's name only at commit, so an early
    // return or an exception leaves an existing target as it was.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t size = archive_read_data(reader, buffer, sizeof buffer);
        // Any negative code ends the whole unpacking, unlike a write failure, which costs only
        // this file.
        if (size < 0)
            raiseDamaged(reader, archivePath);
        if (size == 0)
            break;
        guard.add(size);
        if (file.write(buffer, size) != size)
            return false;  // QSaveFile drops the partial file
    }
    if (!file.commit())
        return false;
    // Keep the execute bits of programs; never set-id bits or write access for others.
    if (const unsigned mode = archive_entry_perm(entry) & 0755)
        QFile::setPermissions(target, permissionsOf(mode));
    return true;
}

}  // namespace

namespace SevenZipArchive {

QString safeRelativePath(QString name)
{
    // Backslashes are turned first, so that the checks below see a single separator. For example
    // "a\.\b\\c.txt" ends as "a/b/c.txt".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return {};
    QStringList kept;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // Refused even where the path would stay inside, as in "a/../b".
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept << part;
    }
    return kept.join(QLatin1Char('/'));
}

// All or nothing: one bad entry raises, and no partial list is returned.
QStringList fileEntries(const QString &archivePath)
{
    const ArchivePtr reader = open7z(archivePath);
    QStringList names;
    QSet<QString> seen;
    while (archive_entry *entry = nextEntry(reader.get(), archivePath)) {
        const QString name = entryName(entry);
        if (isFolderEntry(entry, name))
            continue;
        const QString relative = relativePathOf(entry, name);
        if (relative.isEmpty())
            throw EInOutError(QStringLiteral("Entrada no permitida en %1: %2").arg(archivePath, name));
        if (seen.contains(sameFileKey(relative)))
            throw EInOutError(QStringLiteral("Entrada repetida en %1: %2").arg(archivePath, name));
        seen.insert(sameFileKey(relative));
        names << relative;
    }
    return names;
}

void extract(const QString &archivePath, const QString &folder, Extraction &result, const Limits &limits,
             const std::function<void(qint64 written)> &AlEscribir)
{
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta %1").arg(folder));
    const ArchivePtr reader = open7z(archivePath);
    ExpansionGuard guard(archivePath, limits, AlEscribir);
    QSet<QString> seen;
    while (archive_entry *entry = nextEntry(reader.get(), archivePath)) {
        const QString name = entryName(entry);
        if (isFolderEntry(entry, name))
            continue;
        const QString relative = relativePathOf(entry, name);
        // The empty path must be tested first, as the other two checks need a real one. The link
        // check runs for each entry just before its write, against the disk as it is then.
        if (relative.isEmpty() || passesThroughLink(folder, relative) || seen.contains(sameFileKey(relative))) {
            // The entry's data is left unread; libarchive skips it when the next header is asked
            // for.
            result.refused << name;
            continue;
        }
        // Marked before the write, so a later entry of the same name is refused even if this one
        // cannot be written.
        seen.insert(sameFileKey(relative));
        // Blocks already counted for a file that then fails stay counted against the limits.
        if (!writeEntry(reader.get(), entry, folder + relative, archivePath, guard)) {
            result.unwritable << folder + relative;
            continue;
        }
        result.written << folder + relative;
    }
}

}  // namespace SevenZipArchive

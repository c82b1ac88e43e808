#include "platform/SevenZipArchive.h"

#include "platform/Errors.h"
#include "platform/FilePermissions.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

ArchivePtr open7z(const QString &path)
{
    ArchivePtr reader(archive_read_new(), &archive_read_free);
    if (!reader)
        throw EInOutError(QStringLiteral("No se pudo preparar la lectura de %1").arg(path));
    archive_read_support_format_7zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK)
        throw EInOutError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(archive_error_string(reader.get()))));
    return reader;
}

// The next entry, or nullptr at the end of the archive.
archive_entry *nextEntry(archive *reader)
{
    archive_entry *entry = nullptr;
    const int status = archive_read_next_header(reader, &entry);
    if (status == ARCHIVE_EOF)
        return nullptr;
    if (status < ARCHIVE_WARN)
        throw EInOutError(QString::fromUtf8(archive_error_string(reader)));
    return entry;
}

QString entryName(archive_entry *entry)
{
    if (const wchar_t *wide = archive_entry_pathname_w(entry))
        return QString::fromWCharArray(wide);
    const char *name = archive_entry_pathname(entry);
    return name ? QString::fromUtf8(name) : QString();
}

bool isFolderEntry(archive_entry *entry, const QString &name)
{
    return archive_entry_filetype(entry) == AE_IFDIR || name.endsWith(QLatin1Char('/'))
           || name.endsWith(QLatin1Char('\\'));
}

// The entry's safe path below the destination, or empty when it is not a plain file or must be refused.
QString relativePathOf(archive_entry *entry, const QString &name)
{
    if (archive_entry_filetype(entry) != AE_IFREG)
        return {};
    return SevenZipArchive::safeRelativePath(name);
}

// Whether any folder on the way from folder to folder + relative (the file itself included) is a
// symbolic link, which could lead the write outside the destination.
bool passesThroughLink(const QString &folder, const QString &relative)
{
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
bool writeEntry(archive *reader, archive_entry *entry, const QString &target)
{
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t size = archive_read_data(reader, buffer, sizeof buffer);
        if (size < 0)
            throw EInOutError(QString::fromUtf8(archive_error_string(reader)));
        if (size == 0)
            break;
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
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return {};
    QStringList kept;
    for (const QString &part : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            kept << part;
    }
    return kept.join(QLatin1Char('/'));
}

QStringList fileEntries(const QString &archivePath)
{
    const ArchivePtr reader = open7z(archivePath);
    QStringList names;
    while (archive_entry *entry = nextEntry(reader.get())) {
        const QString name = entryName(entry);
        if (isFolderEntry(entry, name))
            continue;
        const QString relative = relativePathOf(entry, name);
        if (relative.isEmpty())
            throw EInOutError(QStringLiteral("Entrada no permitida en %1: %2").arg(archivePath, name));
        names << relative;
    }
    return names;
}

void extract(const QString &archivePath, const QString &folder, Extraction &result)
{
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("No se pudo crear la carpeta %1").arg(folder));
    const ArchivePtr reader = open7z(archivePath);
    while (archive_entry *entry = nextEntry(reader.get())) {
        const QString name = entryName(entry);
        if (isFolderEntry(entry, name))
            continue;
        const QString relative = relativePathOf(entry, name);
        if (relative.isEmpty() || passesThroughLink(folder, relative)) {
            result.refused << name;
            continue;
        }
        if (!writeEntry(reader.get(), entry, folder + relative)) {
            result.unwritable << folder + relative;
            continue;
        }
        result.written << folder + relative;
    }
}

}  // namespace SevenZipArchive

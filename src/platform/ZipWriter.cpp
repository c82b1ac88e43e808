/*
 * Streams a ZIP archive to an open descriptor through one libarchive writer. Each entry is a
 * header that declares its size, followed by its data in blocks, and finish closes the archive
 * with its directory. Files and in-memory data share the same two private steps, which turn a
 * libarchive failure into EInOutError. An entry must be complete before the next header starts.
 */
#include "platform/ZipWriter.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

namespace {

QString archiveError(archive *Archive)
{
    const char *text = archive_error_string(Archive);
    return text ? QString::fromUtf8(text) : QStringLiteral("error desconocido");
}

}  // namespace

// The writer is already owned when the body runs, so a throw from here still frees it, although
// the destructor is not called.
ZipWriter::ZipWriter(int Descriptor) : archive_(archive_write_new(), archive_write_free)
{
    if (!archive_ || archive_write_set_format_zip(archive_.get()) != ARCHIVE_OK
        || archive_write_open_fd(archive_.get(), Descriptor) != ARCHIVE_OK)
        throw EInOutError(QStringLiteral("No se pudo crear el archivo ZIP: %1").arg(archiveError(archive_.get())));
}

// Frees the writer but reports no failure, so only finish can tell the caller that the archive is
// complete.
ZipWriter::~ZipWriter() = default;

void ZipWriter::writeHeader(const QString &entryName, qint64 size, const QDateTime &modified)
{
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), entryName.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    // Whole seconds since the epoch; the fraction is dropped.
    archive_entry_set_mtime(entry.get(), modified.toSecsSinceEpoch(), 0);
    if (archive_write_header(archive_.get(), entry.get()) != ARCHIVE_OK)
        throw EInOutError(
            QStringLiteral("No se pudo añadir %1 al ZIP: %2").arg(entryName, archiveError(archive_.get())));
}

void ZipWriter::writeBlock(const char *data, qint64 size, const QString &entryName)
{
    // The call returns the bytes taken, so a short count is treated as a failure just like a
    // negative code.
    if (archive_write_data(archive_.get(), data, size_t(size)) != size)
        throw EInOutError(
            QStringLiteral("No se pudo añadir %1 al ZIP: %2").arg(entryName, archiveError(archive_.get())));
}

void ZipWriter::addFile(const QString &path, const QString &entryName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(path, file.errorString()));
    // The size is declared before any data is read, as the header goes out first.
    writeHeader(entryName, file.size(), QFileInfo(file).lastModified());
    char block[65536];
    qint64 read = 0;
    while ((read = file.read(block, sizeof block)) > 0)
        writeBlock(block, read, entryName);
    // The loop ends both at the end of the file, with 0, and on a read error, with a negative
    // value; only the second is a failure.
    if (read < 0)
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(path, file.errorString()));
}

void ZipWriter::addData(const QByteArray &data, const QString &entryName)
{
    // Data in memory has no file time, so the entry carries the current one.
    writeHeader(entryName, data.size(), QDateTime::currentDateTimeUtc());
    writeBlock(data.constData(), data.size(), entryName);
}

void ZipWriter::finish()
{
    if (archive_write_close(archive_.get()) != ARCHIVE_OK)
        throw EInOutError(QStringLiteral("No se pudo terminar el archivo ZIP: %1").arg(archiveError(archive_.get())));
}

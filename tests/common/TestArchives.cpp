/*
 * Writes a 7z archive entry by entry from memory through libarchive, so entry names need not
 * exist, or even be possible, as files on disk.
 */
#include "common/TestArchives.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

bool Escribe7z(const QString &archivo7z, const QList<QPair<QString, QByteArray>> &entradas)
{
    std::unique_ptr<archive, decltype(&archive_write_free)> escritor(archive_write_new(), &archive_write_free);
    // The format has to be chosen before the output is opened.
    if (archive_write_set_format_7zip(escritor.get()) != ARCHIVE_OK
        || archive_write_open_filename(escritor.get(), QFile::encodeName(archivo7z).constData()) != ARCHIVE_OK)
        return false;
    for (const auto &[nombre, datos] : entradas) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entrada(archive_entry_new(), &archive_entry_free);
        archive_entry_set_pathname_utf8(entrada.get(), nombre.toUtf8().constData());
        archive_entry_set_filetype(entrada.get(), AE_IFREG);
        archive_entry_set_perm(entrada.get(), 0644);
        // The size belongs to the entry's header, so it must be set before the header is written.
        archive_entry_set_size(entrada.get(), datos.size());
        if (archive_write_header(escritor.get(), entrada.get()) != ARCHIVE_OK
            || archive_write_data(escritor.get(), datos.constData(), size_t(datos.size())) != la_ssize_t(datos.size()))
            return false;
    }
    // Closed explicitly because the 7z index is written at the end: the deleter would also close
    // the archive, but a failure there would be lost.
    return archive_write_close(escritor.get()) == ARCHIVE_OK;
}

#pragma once
// Writing a .zip archive with libarchive: files copied from disk under the names given, deflated. Any
// thread; shows nothing.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

struct archive;

class ZipWriter {
public:
    // Starts an archive on the open file descriptor Descriptor, which the caller keeps and closes.
    // EInOutError when libarchive cannot start.
    explicit ZipWriter(int Descriptor);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Adds the file at path under entryName ("/" separates folders). EInOutError when it cannot be read or
    // written.
    void addFile(const QString &path, const QString &entryName);

    // Adds data as a file named entryName. EInOutError when it cannot be written.
    void addData(const QByteArray &data, const QString &entryName);

    // Writes the archive's directory. EInOutError when it fails; nothing may be added afterwards.
    void finish();

private:
    void writeHeader(const QString &entryName, qint64 size, const QDateTime &modified);
    void writeBlock(const char *data, qint64 size, const QString &entryName);

    std::unique_ptr<archive, int (*)(archive *)> archive_;
};

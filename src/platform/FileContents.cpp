#include "platform/FileContents.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <unistd.h>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

[[noreturn]] void fail(const QString &path, const QString &reason)
{
    throw EInOutError(
        QStringLiteral("No se pudo escribir el archivo %1: %2").arg(QDir::toNativeSeparators(path), reason));
}

// Writes everything and makes it durable; false on any short or failed step.
bool writeAll(QFile &file, const QByteArray &contents)
{
    return file.seek(0) && file.write(contents) == contents.size() && file.resize(contents.size()) && file.flush()
           && ::fsync(file.handle()) == 0;
}

void rewriteInPlace(QFile &file, const QByteArray &oldContents, const QByteArray &contents)
{
    const QString path = file.fileName();
    QTemporaryFile copy(QDir::tempPath() + QLatin1Char('/') + QFileInfo(path).fileName() + QStringLiteral(".XXXXXX"));
    if (!copy.open() || !copy.setPermissions(kOwnerOnly) || !writeAll(copy, oldContents))
        fail(path,
             QStringLiteral("no se pudo guardar una copia de su contenido anterior (%1)").arg(copy.errorString()));

    // Narrowed when this user owns the file; otherwise its owner keeps the permissions chosen.
    file.setPermissions(kOwnerOnly);
    if (writeAll(file, contents))
        return;
    const QString reason = file.errorString();
    if (!writeAll(file, oldContents)) {
        copy.setAutoRemove(false);
        fail(path, QStringLiteral("%1. Su contenido anterior quedó en %2")
                       .arg(reason, QDir::toNativeSeparators(copy.fileName())));
    }
    fail(path, reason);
}

}  // namespace

namespace FileContents {

void Replace(const QString &path, const QByteArray &oldContents, const QByteArray &contents)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // A folder that takes no new file, with the file itself writable.
        QFile existing(path);
        if (!existing.exists() || !existing.open(QIODevice::ReadWrite))
            fail(path, file.errorString());
        rewriteInPlace(existing, oldContents, contents);
        return;
    }
    // Owner-only before the file takes its name.
    file.setPermissions(kOwnerOnly);
    file.write(contents);
    if (!file.commit())
        fail(path, file.errorString());
}

}  // namespace FileContents

/*
 * Reads and writes whole files for tests; reading turns a failure into empty data, while writing
 * reports it to Qt Test.
 */
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString readTextFile(const QString &path) { return QString::fromUtf8(readFile(path)); }

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure QVERIFY2 marks the test as failed and returns from this function only; the caller
    // goes on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QVERIFY2(file.write(data) == data.size(), qPrintable(path));
}

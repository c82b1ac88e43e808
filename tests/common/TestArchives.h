#pragma once
// 7z archives for the tests of unpacking and of updates.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A 7z archive with exactly these entry names (any name, also hostile ones), written by libarchive.
bool Escribe7z(const QString &archivo7z, const QList<QPair<QString, QByteArray>> &entradas);

#pragma once
// Process-wide seams: the application folder, the executable's base name and "now". Tests set them so that
// files land in a temporary folder and moments are fixed.

#include <QDateTime>
#include <QString>
#include <functional>

namespace AppContext {

// Folder of the executable, with a trailing "/".
QString appDir();
void setAppDir(const QString &folder);

// File name of the executable without its extension ("fidelos").
QString exeBaseName();
void setExeBaseName(const QString &name);

// Full path of the executable (appDir + exeBaseName).
QString exePath();

// The INI file beside the executable: same base name, extension ".ini".
QString iniPath();

// Local wall-clock time as a zone-free moment (a Qt::UTC value holding the local fields), so that no time
// zone or daylight-saving rule can shift it afterwards.
QDateTime now();
void setNowProvider(std::function<QDateTime()> provider);  // empty function restores the real clock

// Builds a zone-free moment from wall-clock fields.
QDateTime wallClock(const QDate &date, const QTime &time);

}  // namespace AppContext

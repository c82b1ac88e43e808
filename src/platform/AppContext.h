#pragma once
// Process-wide seams: the application folder, the folders derived from it, the executable's base name and
// "now". Tests set them so that files land in a temporary folder and moments are fixed.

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

// Whether the executable runs from an installation (see InstallLayout) rather than from a build or a
// portable folder.
bool isInstalled();

// Folder of the cutting tool: the installation's private tool folder, otherwise the executable's folder.
QString toolDir();

// Folder of the files delivered with the program (the empty Config.db): the installation's data folder,
// otherwise the executable's folder.
QString deliveredDir();

// Folder of Config.db and the INI file. A folder set here wins (fidelos-cli --config); otherwise it is the
// user's configuration folder when installed, since no user may write in the installation, and the
// executable's folder when the program runs from a build or a portable folder.
QString configDir();
void setConfigDir(const QString &folder);  // empty restores the default
// Whether configDir() is the user's configuration folder of an installed program (none was set).
bool usesUserConfigDir();

// Folder below which the program writes the records of its runs (LOGS/, DEBUG/): the user's own state
// folder when installed, otherwise the configuration folder.
QString recordsDir();

// The INI file in the configuration folder: the executable's base name, extension ".ini".
QString iniPath();

// Local wall-clock time as a zone-free moment (a Qt::UTC value holding the local fields), so that no time
// zone or daylight-saving rule can shift it afterwards.
QDateTime now();
void setNowProvider(std::function<QDateTime()> provider);  // empty function restores the real clock

// Builds a zone-free moment from wall-clock fields.
QDateTime wallClock(const QDate &date, const QTime &time);

}  // namespace AppContext

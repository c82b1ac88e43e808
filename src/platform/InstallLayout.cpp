#include "platform/InstallLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// FIDELOS_TOOL_DIR_FROM_BIN and FIDELOS_DELIVERED_DIR_FROM_BIN, the folders relative to the bin folder, are
// defined by the build from its install rules.

namespace {

// The name of the program's folders in the user's XDG folders.
const QString kFolderName = QStringLiteral("fidelos");

QString withTrailingSlash(const QString &folder) { return QDir::cleanPath(folder) + QLatin1Char('/'); }

QString besideBin(const QString &exeDir, const char *relative)
{
    return withTrailingSlash(exeDir + QLatin1Char('/') + QString::fromUtf8(relative));
}

}  // namespace

namespace InstallLayout {

QString toolFolder(const QString &ExeDir) { return besideBin(ExeDir, FIDELOS_TOOL_DIR_FROM_BIN); }

QString deliveredFolder(const QString &ExeDir) { return besideBin(ExeDir, FIDELOS_DELIVERED_DIR_FROM_BIN); }

bool isInstalled(const QString &ExeDir) { return QFileInfo(toolFolder(ExeDir)).isDir(); }

QString userConfigFolder()
{
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
                             + kFolderName);
}

QString userStateFolder()
{
    // Qt 6.4 names no state folder; the XDG rule: an absolute XDG_STATE_HOME, otherwise ~/.local/state.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return withTrailingSlash(base + QLatin1Char('/') + kFolderName);
}

}  // namespace InstallLayout

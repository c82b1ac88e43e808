#pragma once
// Where an installed program finds its parts and keeps the user's files. An installation puts the
// executables in PREFIX/bin, the cutting tool in a private folder (PREFIX/lib/fidelos) and the delivered
// files in PREFIX/share/fidelos; the program recognises it by that private folder beside its bin folder,
// so the same executable copied into a build or portable folder keeps everything beside itself. The
// relative paths come from the build's install rules.

#include <QString>

namespace InstallLayout {

// The private tool folder of an installation whose executables are in ExeDir, with a trailing "/".
QString toolFolder(const QString &ExeDir);

// The folder of the delivered files (the empty Config.db) of that installation, with a trailing "/".
QString deliveredFolder(const QString &ExeDir);

// Whether ExeDir is the bin folder of an installation: its private tool folder exists.
bool isInstalled(const QString &ExeDir);

// The user's own configuration folder of the program (XDG_CONFIG_HOME, by default ~/.config, + "fidelos"),
// with a trailing "/".
QString userConfigFolder();

// The user's own folder for what the program records about its runs (XDG_STATE_HOME, by default
// ~/.local/state, + "fidelos"), with a trailing "/".
QString userStateFolder();

}  // namespace InstallLayout

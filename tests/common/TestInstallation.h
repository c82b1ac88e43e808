#pragma once
// A throwaway installation of the program in a temporary folder, laid out as the install rules lay it out
// (PREFIX/bin, the private tool folder PREFIX/lib/fidelos, PREFIX/share/fidelos with the delivered
// Config.db from beside the tests), and a user whose home, configuration and state folders are temporary
// too.

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class TestInstallation {
public:
    TestInstallation();
    ~TestInstallation();
    TestInstallation(const TestInstallation &) = delete;
    TestInstallation &operator=(const TestInstallation &) = delete;

    // Folders, each with a trailing "/".
    QString binDir() const;
    QString toolDir() const;
    QString deliveredDir() const;
    QString userConfigDir() const;  // XDG_CONFIG_HOME + "fidelos/"
    QString userStateDir() const;   // XDG_STATE_HOME + "fidelos/"

    // Puts the executable name from beside the tests into folder (a hard link, or a copy across file
    // systems); false when it cannot.
    bool addExecutable(const QString &name, const QString &folder) const;

    // The environment of a program run as this user.
    QProcessEnvironment environment() const;

    // This process runs as if installed: its application folder is binDir() and the user's folders are the
    // temporary ones, until the object goes.
    void useInThisProcess();

private:
    QTemporaryDir root_;
    QString savedAppDir_;
    QByteArray savedConfigHome_;
    QByteArray savedStateHome_;
    bool inThisProcess_ = false;
};

/*
 * Builds a temporary installation tree and user folders, and hands them to child programs through
 * environment() or to the test itself through useInThisProcess. The latter changes process-wide
 * state, which the destructor puts back.
 */
#include "common/TestInstallation.h"

#include "platform/AppContext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <unistd.h>

namespace {
const QString kBin = QStringLiteral("prefix/bin/");
const QString kTool = QStringLiteral("prefix/lib/fidelos/");
const QString kDelivered = QStringLiteral("prefix/share/fidelos/");
const QString kConfigHome = QStringLiteral("user/config/");
const QString kStateHome = QStringLiteral("user/state/");

// Sets a variable to value, or unsets it when value is null (it was not set).
void restore(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

}  // namespace

TestInstallation::TestInstallation()
{
    // Only the prefix folders are made; those below user/ are not created here.
    for (const QString &folder : {kBin, kTool, kDelivered})
        QDir().mkpath(root_.filePath(folder));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Config.db"),
                root_.filePath(kDelivered + QStringLiteral("Config.db")));
}

TestInstallation::~TestInstallation()
{
    // Restoring happens before root_ is destroyed, so the process stops pointing at the folders
    // before they are removed.
    if (!inThisProcess_)
        return;
    AppContext::setAppDir(savedAppDir_);
    restore("XDG_CONFIG_HOME", savedConfigHome_);
    restore("XDG_STATE_HOME", savedStateHome_);
}

QString TestInstallation::binDir() const { return root_.filePath(kBin); }

QString TestInstallation::toolDir() const { return root_.filePath(kTool); }

QString TestInstallation::deliveredDir() const { return root_.filePath(kDelivered); }

QString TestInstallation::userConfigDir() const { return root_.filePath(kConfigHome) + QStringLiteral("fidelos/"); }

QString TestInstallation::userStateDir() const { return root_.filePath(kStateHome) + QStringLiteral("fidelos/"); }

bool TestInstallation::addExecutable(const QString &name, const QString &folder) const
{
    const QString source = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    const QString target = folder + name;
    // A hard link, unlike a symbolic one, makes the running program see folder as its own
    // location. Both link and copy refuse an existing target, so adding the same name twice
    // returns false.
    return ::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0
           || QFile::copy(source, target);
}

QProcessEnvironment TestInstallation::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("user")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.filePath(kConfigHome));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root_.filePath(kStateHome));
    return environment;
}

void TestInstallation::useInThisProcess()
{
    // The old values must be saved before they are overwritten, so call this once per object: a
    // second call would save the temporary folders as the ones to restore.
    savedAppDir_ = AppContext::appDir();
    // When the variable is not set, the saved value stays null, which restore takes as the sign to
    // unset it.
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsSet("XDG_STATE_HOME"))
        savedStateHome_ = qgetenv("XDG_STATE_HOME");
    inThisProcess_ = true;
    AppContext::setAppDir(binDir());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.filePath(kConfigHome)));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root_.filePath(kStateHome)));
}

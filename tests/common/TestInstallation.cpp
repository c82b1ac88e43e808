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

// Sets a variable to Value, or unsets it when Value is null (it was not set).
void restore(const char *Name, const QByteArray &Value)
{
    if (Value.isNull())
        qunsetenv(Name);
    else
        qputenv(Name, Value);
}

}  // namespace

TestInstallation::TestInstallation()
{
    for (const QString &folder : {kBin, kTool, kDelivered})
        QDir().mkpath(root_.filePath(folder));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Config.db"),
                root_.filePath(kDelivered + QStringLiteral("Config.db")));
}

TestInstallation::~TestInstallation()
{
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

bool TestInstallation::addExecutable(const QString &Name, const QString &Folder) const
{
    const QString origen = QCoreApplication::applicationDirPath() + QLatin1Char('/') + Name;
    const QString destino = Folder + Name;
    return ::link(QFile::encodeName(origen).constData(), QFile::encodeName(destino).constData()) == 0 ||
           QFile::copy(origen, destino);
}

QProcessEnvironment TestInstallation::environment() const
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("HOME"), root_.filePath(QStringLiteral("user")));
    entorno.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.filePath(kConfigHome));
    entorno.insert(QStringLiteral("XDG_STATE_HOME"), root_.filePath(kStateHome));
    return entorno;
}

void TestInstallation::useInThisProcess()
{
    savedAppDir_ = AppContext::appDir();
    if (qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsSet("XDG_STATE_HOME"))
        savedStateHome_ = qgetenv("XDG_STATE_HOME");
    inThisProcess_ = true;
    AppContext::setAppDir(binDir());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root_.filePath(kConfigHome)));
    qputenv("XDG_STATE_HOME", QFile::encodeName(root_.filePath(kStateHome)));
}

/*
 * Runs a private MariaDB server through a script, for as long as the object lives. The constructor
 * starts it and reads the account from the server.env file in the folder; if a step fails it
 * records why and returns early, so failure() has to be checked before account() is used. The
 * destructor stops the server through the same script.
 */
#include "StoppableServer.h"

#include <sys/types.h>
#include <QFile>
#include <QProcess>
#include <csignal>

namespace {

// True only when the script ended by itself, within two minutes, with exit code 0. Output and
// errors come back together.
bool runScript(const QString &script, const QString &command, const QString &folder, QString &output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(script, {command, folder});
    const bool finished = process.waitForFinished(120000);
    output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace

StoppableServer::StoppableServer(const QString &Folder)
    : folder_(Folder),
      script_(qEnvironmentVariable("FIDELOS_MARIADB_PRIVATE"))
{
    if (script_.isEmpty()) {
        failure_ = QStringLiteral("FIDELOS_MARIADB_PRIVATE does not name scripts/mariadb-private.sh");
        return;
    }
    QString output;
    if (!runScript(script_, QStringLiteral("start"), folder_, output)) {
        failure_ = QStringLiteral("the private server did not start: ") + output;
        return;
    }
    QFile env(folder_ + QStringLiteral("/server.env"));
    if (!env.open(QIODevice::ReadOnly)) {
        failure_ = QStringLiteral("no server.env in ") + folder_;
        return;
    }
    while (!env.atEnd()) {
        const QString line = QString::fromUtf8(env.readLine()).trimmed();
        // Takes everything after the first "=", so a value such as "a=b" stays whole.
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("FIDELOS_MYSQL_HOST=")))
            account_.host = value;
        else if (line.startsWith(QLatin1String("FIDELOS_MYSQL_PORT=")))
            account_.port = value.toInt();
        else if (line.startsWith(QLatin1String("FIDELOS_MYSQL_USER=")))
            account_.user = value;
        else if (line.startsWith(QLatin1String("FIDELOS_MYSQL_PASSWORD=")))
            account_.password = value;
    }
}

StoppableServer::~StoppableServer()
{
    QString output;
    if (!script_.isEmpty())
        runScript(script_, QStringLiteral("stop"), folder_, output);
}

void StoppableServer::kill()
{
    QFile pidFile(folder_ + QStringLiteral("/mysqld.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    // Zero or a negative number would make ::kill signal a whole process group, so an unreadable
    // pid is ignored.
    if (pid > 0)
        ::kill(pid, SIGKILL);
}

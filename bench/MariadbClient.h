#pragma once
// What the database benchmarks measure against: the stock `mariadb` client fetching a statement in batch
// mode, and this process's peak memory.

#include "platform/Errors.h"

#include <QElapsedTimer>
#include <QProcess>
#include <sys/resource.h>

// Milliseconds the stock client takes to run Sql and print every row (to nowhere).
inline qint64 TimeMariadbClient(const QString &Host, int Port, const QString &User, const QString &Password,
                                const QString &Sql)
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), Password);  // kept off the command line
    client.setProcessEnvironment(environment);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("-h"), Host, QStringLiteral("-P"),
                                             QString::number(Port), QStringLiteral("-u"), User, QStringLiteral("--batch"),
                                             QStringLiteral("-e"), Sql});
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        throw Exception(QStringLiteral("the mariadb client failed: %1").arg(client.errorString()));
    return timer.elapsed();
}

inline long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

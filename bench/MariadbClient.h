#pragma once
// What the database benchmarks measure against: the stock `mariadb` client fetching a statement in batch
// mode, and this process's peak memory.

#include "common/TestEnvironment.h"
#include "core/MemoryPolicy.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

// Milliseconds the stock client takes to run Sql and print every row (to nowhere, or to OutputFile).
inline qint64 TimeMariadbClient(const QString &Host, int Port, const QString &User, const QString &Password,
                                const QString &Sql, const QString &OutputFile = QProcess::nullDevice())
{
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MYSQL_PWD"), Password);  // kept off the command line
    client.setProcessEnvironment(environment);
    client.setStandardOutputFile(OutputFile);
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    client.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("-h"), Host,
                                             QStringLiteral("-P"), QString::number(Port), QStringLiteral("-u"), User,
                                             QStringLiteral("--batch"), QStringLiteral("-e"), Sql});
    if (!client.waitForFinished(-1) || client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
        throw Exception(QStringLiteral("the mariadb client failed: %1").arg(client.errorString()));
    return timer.elapsed();
}

// The benchmarks use the tests' server environment: the same variables, the same account in the settings.
using BenchServer = TestEnvironment::MySqlServer;

// The server of the environment (scripts/bench.sh starts one); its account goes into the settings of
// AppFolder, which becomes the program's folder. False when the variables are unset.
inline bool UseBenchServer(const QString &AppFolder, BenchServer &Server)
{
    Server = TestEnvironment::mysqlServer();
    if (!Server.available())
        return false;
    AppContext::setAppDir(AppFolder);
    TestEnvironment::writeMySqlSettings(Server);
    return true;
}

// The frame of a database benchmark: an offscreen application, the server of the environment (its account in
// the settings of a temporary program folder), and Body's errors reported. Returns Body's exit code, or 2
// when the server is not named or Body fails.
inline int RunDatabaseBenchmark(int argc, char **argv, const char *Name,
                                const std::function<int(const BenchServer &)> &Body)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    MemoryPolicy::Install();  // as the programs set up their process
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir appDir;
    BenchServer server;
    if (!UseBenchServer(appDir.path(), server)) {
        out << Name << ": FIDELOS_TEST_MYSQL_HOST/PORT/USER/PASSWORD are not set (run scripts/bench.sh)\n";
        return 2;
    }
    try {
        return Body(server);
    } catch (const Exception &error) {
        out << Name << ": " << error.describe() << "\n";
        return 2;
    }
}

// Bytes the stock client prints for Sql in batch mode: the raw size of the result.
inline qint64 MariadbClientOutputBytes(const QString &Host, int Port, const QString &User, const QString &Password,
                                       const QString &Sql)
{
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("batch.tsv"));
    TimeMariadbClient(Host, Port, User, Password, Sql, output);
    return QFileInfo(output).size();
}

inline long PeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

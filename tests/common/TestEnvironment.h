#pragma once
// Shared set-up of the tests: a private application folder and the private MariaDB server of the run.

#include <QString>
#include <QTemporaryDir>
#include <memory>

class NvkConnection;

namespace TestEnvironment {

// Copies the delivered Config.db (beside the test executable) into the application folder, writable by its
// owner, and opens it; none when the copy fails.
std::unique_ptr<NvkConnection> installConfigDb();

// Points the application folder at a fresh temporary folder (removed with the returned object), so that
// logs, error files, the INI file and Config.db of a test never touch the build tree.
std::unique_ptr<QTemporaryDir> useTemporaryAppDir();

// The private MariaDB server started by scripts/test.sh (FIDELOS_TEST_MYSQL_HOST, _PORT, _USER,
// _PASSWORD). available() is false when the variables are missing; tests that need the server then fail
// with missingServerMessage().
struct MySqlServer {
    QString host;
    int port = 0;
    QString user;
    QString password;
    bool available() const { return port > 0 && !host.isEmpty(); }
};
MySqlServer mysqlServer();
// The second private server of scripts/test.sh, without strict mode (FIDELOS_TEST_MYSQL_LENIENT_HOST and
// _PORT; same account).
MySqlServer lenientMysqlServer();
QString missingServerMessage();

// Writes the server's account and port into the INI file of the current application folder, the way the
// program reads them.
void writeMySqlSettings(const MySqlServer &server);

// Writes the server's settings (writeMySqlSettings), drops and creates the database on it and returns a
// connection to it; none when the server cannot be reached.
std::unique_ptr<NvkConnection> freshDatabase(const MySqlServer &server, const QString &database);

}  // namespace TestEnvironment

// Fails the current test when the private MariaDB server is not there.
#define REQUIRE_MYSQL(server)                                                   \
    const TestEnvironment::MySqlServer server = TestEnvironment::mysqlServer(); \
    if (!server.available())                                                    \
        QFAIL(qPrintable(TestEnvironment::missingServerMessage()));

/*
 * Prepares what tests share: a temporary application folder, a writable copy of Config.db in it,
 * and databases on the MariaDB servers named by environment variables. The application folder
 * comes first, because Config.db and the server settings are both written into whichever folder is
 * current.
 */
#include "common/TestEnvironment.h"

#include "core/Settings.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"

#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>

namespace TestEnvironment {

std::unique_ptr<QTemporaryDir> useTemporaryAppDir()
{
    auto dir = std::make_unique<QTemporaryDir>();
    AppContext::setAppDir(dir->path());
    return dir;
}

std::unique_ptr<NvkConnection> installConfigDb()
{
    const QString path = AppContext::appDir() + QStringLiteral("Config.db");
    // QFile::copy does not overwrite, so a second call for the same application folder returns
    // null.
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Config.db"), path))
        return nullptr;
    // The copy takes over the source's permissions, which may be read-only.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    auto config = std::make_unique<NvkConnection>();
    config->setProtocol(QStringLiteral("sqlite-3"));
    config->setDatabase(path);
    config->connect();
    return config;
}

MySqlServer mysqlServer()
{
    MySqlServer server;
    server.host = qEnvironmentVariable("FIDELOS_TEST_MYSQL_HOST");
    // A missing or non-numeric port gives 0, which makes available() false.
    server.port = qEnvironmentVariableIntValue("FIDELOS_TEST_MYSQL_PORT");
    server.user = qEnvironmentVariable("FIDELOS_TEST_MYSQL_USER");
    server.password = qEnvironmentVariable("FIDELOS_TEST_MYSQL_PASSWORD");
    return server;
}

MySqlServer lenientMysqlServer()
{
    MySqlServer server = mysqlServer();
    // Host and port are both replaced, so a missing lenient server counts as unavailable even when
    // the strict one is running.
    server.host = qEnvironmentVariable("FIDELOS_TEST_MYSQL_LENIENT_HOST");
    server.port = qEnvironmentVariableIntValue("FIDELOS_TEST_MYSQL_LENIENT_PORT");
    return server;
}

QString missingServerMessage()
{
    return QStringLiteral(
        "The private MariaDB server is not running: run the tests with scripts/test.sh "
        "(FIDELOS_TEST_MYSQL_HOST/PORT/USER/PASSWORD are not set).");
}

void writeMySqlSettings(const MySqlServer &server)
{
    Settings::setMySqlAccount(server.user, server.password, server.port);
}

std::unique_ptr<NvkConnection> freshDatabase(const MySqlServer &server, const QString &database)
{
    // Must come before connecting: NuevaConeccion is not given the port, which is passed on only
    // through these settings.
    writeMySqlSettings(server);
    // Connects to the server's own mysql schema, since the requested database may not exist yet.
    const std::unique_ptr<NvkConnection> admin =
        NuevaConeccion(server.host, QStringLiteral("mysql"), server.user, server.password);
    if (!admin)
        return nullptr;
    EjecutaSQL(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + IdentificadorMySQL(database));
    QString errors;
    if (!CreaBaseDatos(admin.get(), database, errors))
        return nullptr;
    return NuevaConeccion(server.host, database, server.user, server.password);
}

}  // namespace TestEnvironment

/*
 * Holds connection parameters and applies them to a named QSqlDatabase when connect() is called.
 * The protocol text picks the Qt driver; a MySQL connection gets its time-outs before it opens and
 * its one-statement mode right after. The Qt handle is not kept as a member but looked up by
 * connectionName_, with false as second argument so that the lookup itself does not open it.
 */
#include "db/NvkConnection.h"

#include "core/Settings.h"
#include "db/MySqlClient.h"
#include "db/SqliteErrorText.h"
#include "platform/Errors.h"
#include "platform/EsperaSinCongelar.h"

#include <QAtomicInteger>
#include <QSqlError>

namespace {

QString newConnectionName()
{
    // The atomic counter keeps names distinct even when connections are created on several
    // threads; the first is "NvkConnection_1".
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("NvkConnection_%1").arg(++counter);
}

// Every wait on a MySQL server is bounded: the connection (handshake included), each read and each write.
QString mysqlTimeouts()
{
    return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%3")
        .arg(Settings::mysqlConnectTimeout())
        .arg(Settings::mysqlReadTimeout())
        .arg(Settings::mysqlWriteTimeout());
}

}  // namespace

NvkConnection::NvkConnection(QObject *owner) : QObject(owner), connectionName_(newConnectionName()) {}

NvkConnection::~NvkConnection()
{
    if (QSqlDatabase::contains(connectionName_)) {
        {
            // The inner block destroys this copy before removeDatabase(), which warns of a
            // connection still in use while a copy exists.
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

QString NvkConnection::driverName() const
{
    // Only the start of the name counts, so "mysql-5" and " MySQL" both give QMYSQL. An unknown
    // protocol gives an empty name, which connect() refuses.
    const QString name = protocol_.trimmed().toLower();
    if (name.startsWith(QLatin1String("mysql")))
        return QStringLiteral("QMYSQL");
    if (name.startsWith(QLatin1String("sqlite")))
        return QStringLiteral("QSQLITE");
    return QString();
}

QString NvkConnection::errorText(const QSqlError &error) const
{
    if (driverName() == QLatin1String("QSQLITE"))
        return SqliteErrorText(database_, error);
    const QString server = error.databaseText().trimmed();
    return server.isEmpty() ? error.driverText().trimmed() : server;
}

int NvkConnection::port() const { return port_.value_or(Settings::mysqlPort()); }

bool NvkConnection::isMySql() const { return protocol_.left(5).toUpper() == QLatin1String("MYSQL"); }

void NvkConnection::connect()
{
    if (connected())
        return;
    const QString driver = driverName();
    if (driver.isEmpty())
        throw EDatabaseError(QStringLiteral("Protocolo de conexión desconocido: \"%1\"").arg(protocol_));
    // The driver of a registered connection cannot be changed, so after a change of protocol the
    // entry is dropped and added anew. Otherwise it is reused.
    if (QSqlDatabase::contains(connectionName_)
        && QSqlDatabase::database(connectionName_, false).driverName() != driver)
        QSqlDatabase::removeDatabase(connectionName_);
    QSqlDatabase db = QSqlDatabase::contains(connectionName_) ? QSqlDatabase::database(connectionName_, false)
                                                              : QSqlDatabase::addDatabase(driver, connectionName_);
    if (!db.isValid())
        throw EDatabaseError(QStringLiteral("El controlador %1 no está disponible").arg(driver));
    db.setHostName(hostName_);
    // Only a server has a port; reading the setting for Config.db would tie it to the INI file.
    if (isMySql())
        db.setPort(port());
    db.setDatabaseName(database_);
    db.setUserName(user_);
    db.setPassword(password_);
    // Qt reads the connect options while opening, so they must be set before open().
    if (driver == QLatin1String("QMYSQL"))
        db.setConnectOptions(mysqlTimeouts());
    bool opened = false;
    // A server that accepts and then says nothing must not freeze the windows: they keep painting while
    // the time-outs run.
    EsperaSinCongelar([&db, &opened] { opened = db.open(); });
    if (!opened) {
        const QString message = errorText(db.lastError());
        throw EDatabaseError(message.isEmpty() ? QStringLiteral("No fue posible conectarse") : message);
    }
    // The option belongs to the server session, so it has to be set again after each open.
    if (driver == QLatin1String("QMYSQL"))
        MySqlClient::disableMultiStatements(db);
}

void NvkConnection::disconnect()
{
    // The entry stays registered, and the next connect() reuses it with the parameters of that
    // moment.
    if (QSqlDatabase::contains(connectionName_))
        QSqlDatabase::database(connectionName_, false).close();
}

bool NvkConnection::connected() const
{
    return QSqlDatabase::contains(connectionName_) && QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase NvkConnection::sqlDatabase() const { return QSqlDatabase::database(connectionName_, false); }

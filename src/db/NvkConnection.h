#pragma once
// A database connection: a QSqlDatabase under a connection name of its own, removed when the object goes.
// Protocols: "mysql-5" (Qt driver QMYSQL) and "sqlite-3" (QSQLITE). Parameters set while connected take
// effect at the next connect(). The object's objectName is its component name shown by the tools.

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <optional>

class QSqlError;

class NvkConnection : public QObject {
    Q_OBJECT

public:
    explicit NvkConnection(QObject *owner = nullptr);
    ~NvkConnection() override;
    NvkConnection(const NvkConnection &) = delete;
    NvkConnection &operator=(const NvkConnection &) = delete;

    QString protocol() const { return protocol_; }
    void setProtocol(const QString &value) { protocol_ = value; }
    QString hostName() const { return hostName_; }
    void setHostName(const QString &value) { hostName_ = value; }
    int port() const;  // Settings::mysqlPort() until set, read only when asked
    void setPort(int value) { port_ = value; }
    QString database() const { return database_; }  // database name, or the file of an SQLite database
    void setDatabase(const QString &value) { database_ = value; }
    QString user() const { return user_; }
    void setUser(const QString &value) { user_ = value; }
    QString password() const { return password_; }
    void setPassword(const QString &value) { password_ = value; }

    // Connects with the current parameters (nothing happens when already connected). Throws
    // EDatabaseError with the server's or driver's message. A MySQL connection gets the connect, read and
    // write time-outs of the settings and runs one statement per call (multi-statements switched off);
    // the windows keep painting while it connects.
    void connect();
    void disconnect();
    bool connected() const;

    // The Qt handle, for the query classes. Invalid before the first connect().
    QSqlDatabase sqlDatabase() const;
    // Whether the protocol is a MySQL one (upper-cased, first five characters "MYSQL").
    bool isMySql() const;
    // The text of an error of this connection; for an SQLite file, told in Spanish with the file named.
    QString errorText(const QSqlError &error) const;

private:
    QString driverName() const;

    const QString connectionName_;
    QString protocol_;
    QString hostName_;
    std::optional<int> port_;
    QString database_;
    QString user_;
    QString password_;
};

// Connections, queries and statements on the private MariaDB server and on an SQLite file.

#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "core/NvkProgress.h"
#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "core/nvkDebugUtils.h"
#include "db/DataSetModel.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>
#include <ctime>

namespace {

// This database and the one with "_nueva" added are dropped at the start and at the end of the
// run, so the name must never be that of a database with real data. Some tests spell the name out
// in literals, which have to change along with it.
const QString kDatabase = QStringLiteral("fidelos_dbtest");

// A loopback port on which nothing listens.
int refusingPort()
{
    QTcpServer probe;
    // Port 0 lets the system choose a free port. It has to be read before close(), because a
    // closed server reports port 0.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// The names come in field order, so comparing the lists checks the order as well as the names.
QStringList fieldNames(const DataSet &dataSet)
{
    QStringList names;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        names.append(dataSet.fieldName(i));
    return names;
}

// Tests that read the log set the program's clock to this moment. It decides both the folder and
// the file name in logPath() and the time stamp at the start of each log line, so the three must
// change together.
const QDateTime kLogMoment = AppContext::wallClock(QDate(2024, 3, 15), QTime(12, 0));

}  // namespace

// The tests share one server connection, mysql_, and the tables that initTestCase creates, while
// cleanup() undoes the settings, clock, debug mode and files a test may have touched. QtTest runs
// the slots in the order they are declared, and some tests fill or empty shared tables, so each
// prepares the rows it counts on.
class TestNvkDBUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void defaultConnectionIsEmptyAtStart();
    void nuevaConeccionConnectsWithSettingsPort();
    void nuevaConeccionRetriesElevenTimes();
    void silentServerEndsAttemptsAfterOneTimeout();
    void lockedTableEndsWithReadTimeout();
    void oneStatementPerCall();
    void nuevoQryWithoutConnection();
    void nuevoQryWithOwner();
    void ejecutaSQLMySql_data();
    void ejecutaSQLMySql();
    void ejecutaSQLOnSqliteIsAlwaysMinusOne();
    void failingStatementWritesErrorFile_data();
    void failingStatementWritesErrorFile();
    void queryBuffersRows();
    void queryValueConversion_data();
    void queryValueConversion();
    void copiaRegistro();
    void cargaMemoriaCopiesRowsAndTypes();
    void cargaMemoriaFromSqlite();
    void cargaMemoriaFieldOptions();
    void cargaMemoriaFailureKeepsRows();
    void preparaCamposExclusions_data();
    void preparaCamposExclusions();
    void conectaBDConnectsOnce();
    void existeBDAndTabla();
    void existeBDEnServidor();
    void creaBaseDatos();
    void creaBaseDatosRefusesOddNames_data();
    void creaBaseDatosRefusesOddNames();
    void cadenaMySQLRoundTrip();

private:
    std::unique_ptr<NvkConnection> connectTo(const QString &database) const;
    std::unique_ptr<NvkConnection> openSqlite() const;
    // Discards the number that EjecutaSQL returns; a failing statement still raises and ends the
    // test.
    void run(const QString &sql) const { EjecutaSQL(mysql_.get(), sql); }
    QString logPath() const;
    QStringList sqlErrorFiles() const;

    // Owns the temporary program folder, which QTemporaryDir deletes when this is destroyed, so it
    // has to live as long as the tests use appDir().
    std::unique_ptr<QTemporaryDir> appDir_;
    TestEnvironment::MySqlServer server_;
    std::unique_ptr<NvkConnection> mysql_;
};

// Sets no port, so the settings have to be written before the first call, as initTestCase does.
// Each call opens a session of its own, which the lock and timeout tests rely on.
std::unique_ptr<NvkConnection> TestNvkDBUtils::connectTo(const QString &database) const
{
    auto connection = std::make_unique<NvkConnection>();
    connection->setProtocol(QStringLiteral("mysql-5"));
    connection->setHostName(server_.host);
    connection->setDatabase(database);
    connection->setUser(server_.user);
    connection->setPassword(server_.password);
    connection->connect();
    return connection;
}

// Each call opens the same file in the temporary program folder, so tables outlive the test that
// made them. That is why the tests create them with IF NOT EXISTS and empty them first.
std::unique_ptr<NvkConnection> TestNvkDBUtils::openSqlite() const
{
    auto connection = std::make_unique<NvkConnection>();
    connection->setProtocol(QStringLiteral("sqlite-3"));
    connection->setDatabase(AppContext::appDir() + QStringLiteral("Prueba.db"));
    connection->connect();
    return connection;
}

// Holds only while the clock is set to kLogMoment, since year, month and day are written into the
// path.
QString TestNvkDBUtils::logPath() const
{
    return AppContext::appDir() + QStringLiteral("LOGS/2024/03/") + AppContext::exeBaseName()
           + QStringLiteral("_20240315.log");
}

// Because cleanup() removes the DEBUG folder after each test and each data row, the files listed
// here come from the current one alone.
QStringList TestNvkDBUtils::sqlErrorFiles() const
{
    return QDir(AppContext::appDir() + QStringLiteral("DEBUG"))
        .entryList({QStringLiteral("SQLERROR_*.txt")}, QDir::Files, QDir::Name);
}

void TestNvkDBUtils::initTestCase()
{
    // A zone with daylight saving, so that nothing may pass a moment through the machine's zone unnoticed.
    qputenv("TZ", "America/New_York");
    // The C library takes over the changed TZ variable only with this call.
    tzset();
    appDir_ = TestEnvironment::useTemporaryAppDir();
    REQUIRE_MYSQL(server);
    server_ = server;
    // Has to come before connectTo, which leaves the port to the settings.
    TestEnvironment::writeMySqlSettings(server_);

    // The first connection goes to the server's own "mysql" database, because the test database
    // does not exist yet.
    std::unique_ptr<NvkConnection> admin = connectTo(QStringLiteral("mysql"));
    // The log servers run where database names ignore case, and the program connects to "MySQL"; a
    // case-sensitive test server gets a database of exactly that name so the same connections succeed.
    std::unique_ptr<TNVKZQuery> caseRule =
        AbreQry(admin.get(), QStringLiteral("SELECT @@lower_case_table_names AS Regla"));
    // A value of 0 means that the server compares database names with regard to case.
    if (caseRule->value(QStringLiteral("Regla")).toInt() == 0)
        EjecutaSQL(admin.get(), QStringLiteral("CREATE DATABASE IF NOT EXISTS `MySQL`"));
    // An interrupted run may have left either database behind. Dropping them first gives every run
    // the same start.
    for (const QString &name : {kDatabase, kDatabase + QStringLiteral("_nueva")})
        EjecutaSQL(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    EjecutaSQL(admin.get(), QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(kDatabase));

    mysql_ = connectTo(kDatabase);
    run(QStringLiteral("CREATE TABLE items (id INT AUTO_INCREMENT PRIMARY KEY, nombre VARCHAR(40))"));
    run(QStringLiteral("CREATE TABLE textos (id INT AUTO_INCREMENT PRIMARY KEY, texto TEXT)"));
    run(
        QStringLiteral("CREATE TABLE reporte (ID INT AUTO_INCREMENT PRIMARY KEY, Titulo VARCHAR(300), Nota TEXT, "
                       "Fecha DATETIME, Monto DECIMAL(10,2), Cantidad BIGINT, Factor DOUBLE, Dia DATE, Nulo INT)"));
    // The first title has 300 characters, beyond the 255 that a loaded field keeps. The second
    // date falls into the hour that New York skips. The third row sets an empty note against the
    // null one of the first. Nulo is null in the first row and 7 in the second, so its type has to
    // come from the column and not from the first value.
    run(
        QStringLiteral("INSERT INTO reporte (Titulo, Nota, Fecha, Monto, Cantidad, Factor, Dia, Nulo) VALUES "
                       "(REPEAT('ñ', 300), NULL, '2024-03-15 13:45:07', 12.50, 9000000000, 0.25, '2024-03-15', NULL),"
                       "('Canción', 'nota', '2024-03-10 02:30:00', NULL, NULL, NULL, NULL, 7),"
                       "(NULL, '', NULL, -1.05, 1, 1e10, '1999-12-31', 0)"));
}

// QtTest calls this after each test and each data row, also after a failed one. Tests replace the
// MySQL account and port in the settings, so those are written back here; removing the log and the
// DEBUG folder lets the next test count lines and files from zero.
void TestNvkDBUtils::cleanup()
{
    AppContext::setNowProvider({});
    SetDebugMode(false);
    TestEnvironment::writeMySqlSettings(server_);
    QDir(AppContext::appDir() + QStringLiteral("DEBUG")).removeRecursively();
    QFile::remove(logPath());
}

void TestNvkDBUtils::cleanupTestCase()
{
    // mysql_ is null if initTestCase ended before it connected, and then there is nothing to drop.
    if (mysql_) {
        run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(kDatabase));
        run(QStringLiteral("DROP DATABASE IF EXISTS `%1_nueva`").arg(kDatabase));
    }
    mysql_.reset();
}

void TestNvkDBUtils::defaultConnectionIsEmptyAtStart()
{
    // The connections opened in initTestCase must not have made themselves the default; only
    // SetDefaultConnection does that.
    QCOMPARE(DefaultConnection(), nullptr);
    {
        std::unique_ptr<NvkConnection> sqlite = openSqlite();
        SetDefaultConnection(sqlite.get());
        QCOMPARE(DefaultConnection(), sqlite.get());
    }
    QCOMPARE(DefaultConnection(), nullptr);  // a destroyed connection is no longer the default
}

void TestNvkDBUtils::nuevaConeccionConnectsWithSettingsPort()
{
    std::unique_ptr<NvkConnection> connection = NuevaConeccion(server_.host, kDatabase, server_.user, server_.password);
    QVERIFY(connection);
    QVERIFY(connection->connected());
    // No port is passed to NuevaConeccion, so the one found here has to come from the settings.
    QCOMPARE(connection->port(), server_.port);
    QCOMPARE(connection->protocol(), QStringLiteral("mysql-5"));
    QVERIFY(!QFile::exists(logPath()));
}

// A refused connection fails at once, so the retries run through to the end: eleven log lines and
// a null result instead of an exception.
void TestNvkDBUtils::nuevaConeccionRetriesElevenTimes()
{
    AppContext::setNowProvider([] { return kLogMoment; });
    Settings::setMySqlAccount(server_.user, server_.password, refusingPort());
    QVERIFY(!NuevaConeccion(QStringLiteral("127.0.0.1"), QStringLiteral("MySQL"), server_.user, server_.password));

    // Lines in the log end with CR LF. Skipping empty parts drops the empty piece after the last
    // one.
    const QStringList lines = readTextFile(logPath()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 11);
    const QRegularExpression shape(
        QStringLiteral("^2024/03/15 - 12:00:00\\.000: NvkDBUtils\\.NuevaConeccion: Error al conectarse\\((\\d+)\\) "
                       "-> EDatabaseError: .+$"));
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = shape.match(lines[i]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[i]));
        // Attempts are numbered from 0, so the eleven lines carry 0 to 10.
        QCOMPARE(match.captured(1).toInt(), i);
        // The error text is logged, but the password must not appear in it.
        QVERIFY(!lines[i].contains(server_.password));
    }
}

// Counts the ticks of a timer of the user-interface thread: ticks while a call waits on a server show that
// the windows kept painting and running meanwhile.
class UiTicks {
public:
    // The timer fires every 50 ms, but only when the thread's event loop runs. A call that blocks
    // the thread therefore leaves the count at 0, and a count above 0 shows that events were
    // handled during the wait.
    UiTicks()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { ++count_; });
        timer_.start(50);
    }
    int count() const { return count_; }

private:
    QTimer timer_;
    int count_ = 0;
};

// Unlike a refused connection, a silent server costs a full timeout for each attempt. After the
// first one no further attempt is made, which shows as two log lines instead of eleven.
void TestNvkDBUtils::silentServerEndsAttemptsAfterOneTimeout()
{
    AppContext::setNowProvider([] { return kLogMoment; });
    // A server that accepts the connection and never says a word.
    QTcpServer silent;
    // Listening is enough for the client to connect; since nothing is ever sent, the client waits
    // for a greeting until its time runs out.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    Settings::setMySqlAccount(server_.user, server_.password, silent.serverPort());
    IniFile(AppContext::iniPath()).writeInteger(QStringLiteral("MYSQL"), QStringLiteral("TiempoConexion"), 2);
    // The guard blanks the setting also when a QVERIFY leaves the function early, so the short
    // time does not carry over to later tests.
    const auto restore = qScopeGuard([] {
        IniFile(AppContext::iniPath())
            .writeString(QStringLiteral("MYSQL"), QStringLiteral("TiempoConexion"), QString());
    });

    // Created just before the call, so the ticks counted belong to the wait for the server.
    const UiTicks ticks;
    QVERIFY(!NuevaConeccion(QStringLiteral("127.0.0.1"), QStringLiteral("MySQL"), server_.user, server_.password));
    QVERIFY(ticks.count() > 0);
    const QStringList lines = readTextFile(logPath()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The first line is the failed attempt number 0, the second says that the server did not
    // answer and that no more attempts follow.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QStringLiteral("NvkDBUtils.NuevaConeccion: Error al conectarse(0) -> EDatabaseError: ")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(
                 QStringLiteral("NvkDBUtils.NuevaConeccion: sin más intentos, el servidor 127.0.0.1 no respondió")),
             qPrintable(lines[1]));
}

// One session holds a write lock while another tries to read. The reader has to give up with an
// error after the configured time instead of waiting until the lock is released.
void TestNvkDBUtils::lockedTableEndsWithReadTimeout()
{
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS Bloqueada (ID int) ENGINE=MyISAM"));
    // The lock needs a session of its own, because LOCK TABLES does not hold back the session that
    // took it.
    std::unique_ptr<NvkConnection> holder = connectTo(kDatabase);
    EjecutaSQL(holder.get(), QStringLiteral("LOCK TABLES Bloqueada WRITE"));
    // Written before the reader connects, so that its connection is made with the short time in
    // place.
    IniFile(AppContext::iniPath()).writeInteger(QStringLiteral("MYSQL"), QStringLiteral("TiempoLectura"), 2);
    // The guard uses holder by reference and is declared after it, so it runs before holder is
    // destroyed. Moving it above holder would make it unlock through a dead connection.
    const auto restore = qScopeGuard([&holder] {
        IniFile(AppContext::iniPath()).writeString(QStringLiteral("MYSQL"), QStringLiteral("TiempoLectura"), QString());
        EjecutaSQL(holder.get(), QStringLiteral("UNLOCK TABLES"));
    });

    std::unique_ptr<NvkConnection> reader = connectTo(kDatabase);
    const UiTicks ticks;
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, AbreQry(reader.get(), QStringLiteral("SELECT * FROM Bloqueada")));
    QVERIFY(ticks.count() > 0);
    // The failure left its SQL error file, as every failed statement does.
    QCOMPARE(sqlErrorFiles().size(), 1);
}

// Both ways of running SQL have to refuse a text with two statements. The first statement is
// harmless and valid in each case, so the error can only come from the second one being there.
void TestNvkDBUtils::oneStatementPerCall()
{
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS Victima (ID int) ENGINE=MyISAM"));
    // The table may exist already, so it is emptied before the single row goes in.
    run(QStringLiteral("DELETE FROM Victima"));
    run(QStringLiteral("INSERT INTO Victima VALUES (1)"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, AbreQry(mysql_.get(), QStringLiteral("SELECT 1; DELETE FROM Victima")));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, EjecutaSQL(mysql_.get(), QStringLiteral("DO 1; DELETE FROM Victima")));
    // The row is still there, so neither DELETE ran before the error was raised.
    QCOMPARE(
        AbreQry(mysql_.get(), QStringLiteral("SELECT COUNT(*) AS n FROM Victima"))->value(QStringLiteral("n")).toInt(),
        1);
}

// Without a connection NuevoQry tries eleven times, logs each failure and returns null. AbreQry
// raises instead, so its callers need not check for null.
void TestNvkDBUtils::nuevoQryWithoutConnection()
{
    AppContext::setNowProvider([] { return kLogMoment; });
    QVERIFY(!NuevoQry(nullptr));
    const QStringList lines = readTextFile(logPath()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 11);
    // The attempts are numbered 1 to 11 here, whereas NuevaConeccion counts from 0.
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(
            lines[i].contains(
                QStringLiteral("NvkDBUtils.NuevoQry: Error al crear TNVKZQuery (%1) -> EAssertionFailed: ").arg(i + 1)),
            qPrintable(lines[i]));
    QVERIFY_THROWS_EXCEPTION(EAssertionFailed, AbreQry(nullptr, QStringLiteral("SELECT 1")));
}

// With an owner the functions return plain pointers to queries that are children of that owner.
// They are deleted when owner goes out of scope, so the test must not delete them.
void TestNvkDBUtils::nuevoQryWithOwner()
{
    QObject owner;
    TNVKZQuery *query = NuevoQry(mysql_.get(), &owner);
    QVERIFY(query);
    QCOMPARE(query->parent(), &owner);
    QCOMPARE(query->connection(), mysql_.get());
    TNVKZQuery *open = AbreQry(mysql_.get(), QStringLiteral("SELECT 5 AS Cinco"), &owner);
    QCOMPARE(open->parent(), &owner);
    // Found as "cinco" although the column is called "Cinco": queries ignore case in field names,
    // as the memory table does.
    QCOMPARE(open->value(QStringLiteral("cinco")).toInt(), 5);
}

// The number returned depends on the first word of the statement. INSERT gives the new key, UPDATE
// and DELETE give the count of rows, and the other statements tried here give -1.
void TestNvkDBUtils::ejecutaSQLMySql_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");  // "key" for the new key, else the number
    // Leading blanks, tabs and lower case must not hide the INSERT.
    QTest::newRow("lower-case insert after blanks") << " \t insert into items (nombre) values ('d')"
                                                    << "key";
    QTest::newRow("INSERT") << "INSERT INTO items (nombre) VALUES ('e')"
                            << "key";
    // 0 says that an UPDATE ran and matched nothing, which is different from -1.
    QTest::newRow("update matching nothing") << "UPDATE items SET nombre = 'z' WHERE id < 0"
                                             << "0";
    QTest::newRow("update two") << "update items set nombre = 'z' where nombre in ('a', 'b')"
                                << "2";
    QTest::newRow("delete one") << "  DELETE FROM items WHERE nombre = 'c'"
                                << "1";
    QTest::newRow("select") << "SELECT * FROM items"
                            << "-1";
    QTest::newRow("create") << "CREATE TABLE IF NOT EXISTS otra (x INT)"
                            << "-1";
    // REPLACE writes a row as INSERT does, but no key is returned for it.
    QTest::newRow("replace") << "REPLACE INTO items (id, nombre) VALUES (1, 'r')"
                             << "-1";
}

void TestNvkDBUtils::ejecutaSQLMySql()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // DELETE leaves the AUTO_INCREMENT counter where it was, so the keys go on growing from one
    // data row to the next. The expected key is therefore looked up with MAX(id) and not written
    // into the data.
    run(QStringLiteral("DELETE FROM items"));
    run(QStringLiteral("INSERT INTO items (nombre) VALUES ('a'), ('b'), ('c')"));

    const qint64 result = EjecutaSQL(mysql_.get(), sql);
    if (expected == QLatin1String("key")) {
        std::unique_ptr<TNVKZQuery> newest =
            AbreQry(mysql_.get(), QStringLiteral("SELECT MAX(id) AS Ultimo FROM items"));
        // The three rows inserted above hold three keys already, so a new one is at least 4.
        QVERIFY(result > 3);
        QCOMPARE(result, newest->value(QStringLiteral("Ultimo")).toLongLong());
    } else {
        QCOMPARE(result, expected.toLongLong());
    }
}

// On SQLite the result says nothing about keys or rows: even an INSERT and an UPDATE that succeed
// give -1. Code that needs the new key cannot take it from here.
void TestNvkDBUtils::ejecutaSQLOnSqliteIsAlwaysMinusOne()
{
    std::unique_ptr<NvkConnection> sqlite = openSqlite();
    QCOMPARE(
        EjecutaSQL(sqlite.get(), QStringLiteral("CREATE TABLE IF NOT EXISTS t (ID INTEGER PRIMARY KEY, Nombre TEXT)")),
        -1);
    QCOMPARE(EjecutaSQL(sqlite.get(), QStringLiteral("DELETE FROM t")), -1);
    QCOMPARE(EjecutaSQL(sqlite.get(), QStringLiteral("INSERT INTO t (Nombre) VALUES ('uno')")), -1);
    QCOMPARE(EjecutaSQL(sqlite.get(), QStringLiteral("insert into t (Nombre) values ('dos')")), -1);
    QCOMPARE(EjecutaSQL(sqlite.get(), QStringLiteral("UPDATE t SET Nombre = 'x'")), -1);
    std::unique_ptr<TNVKZQuery> rows = AbreQry(sqlite.get(), QStringLiteral("SELECT Nombre FROM t"));
    // Two rows, and "x" in the first, show that the statements took effect although each returned
    // -1.
    QCOMPARE(rows->recordCount(), 2);
    QCOMPARE(rows->value(QStringLiteral("nombre")).toString(), QStringLiteral("x"));
}

// Covers statements and queries on both kinds of connection, since each of the four ways has to
// leave the same error file. The CR LF inside the first statement has to reach that file
// unchanged.
void TestNvkDBUtils::failingStatementWritesErrorFile_data()
{
    QTest::addColumn<bool>("onSqlite");
    QTest::addColumn<bool>("asStatement");
    QTest::addColumn<QString>("sql");
    QTest::newRow("mysql statement") << false << true << "UPDATE no_such_table\r\nSET x = 1";
    QTest::newRow("mysql query") << false << false << "SELECT nada FROM items";
    QTest::newRow("sqlite statement") << true << true << "INSERT INTO no_such_table VALUES (1)";
    QTest::newRow("sqlite query") << true << false << "SELEC 1";
}

void TestNvkDBUtils::failingStatementWritesErrorFile()
{
    QFETCH(bool, onSqlite);
    QFETCH(bool, asStatement);
    QFETCH(QString, sql);
    // The SQLite connection is opened only for the rows that need it and lives until the end of
    // the test, so the plain pointer taken from it stays valid.
    std::unique_ptr<NvkConnection> sqlite = onSqlite ? openSqlite() : nullptr;
    NvkConnection *connection = onSqlite ? sqlite.get() : mysql_.get();
    try {
        if (asStatement)
            EjecutaSQL(connection, sql);
        else
            AbreQry(connection, sql);
        QFAIL("the statement did not fail");
    } catch (const EDatabaseError &error) {
        QVERIFY(!error.message().isEmpty());
        const QStringList files = sqlErrorFiles();
        // Exactly one file: a failure that passes through several functions must not be written
        // down more than once.
        QCOMPARE(files.size(), 1);
        const QString content = readTextFile(AppContext::appDir() + QStringLiteral("DEBUG/") + files.first());
        // The file holds the statement, an empty line, the class of the exception and its message,
        // with CR LF after each line. The message has to be the one the caller catches.
        QCOMPARE(content, sql + QStringLiteral("\r\n\r\nExceptionClass: EDatabaseError\r\nExceptionMessage: ")
                              + error.message() + QStringLiteral("\r\n"));
    }
}

// The rows are held in memory, so the query knows their number at once, can move backwards and can
// be read at any row without moving.
void TestNvkDBUtils::queryBuffersRows()
{
    std::unique_ptr<TNVKZQuery> query =
        AbreQry(mysql_.get(), QStringLiteral("SELECT ID, Titulo FROM reporte ORDER BY ID"));
    QCOMPARE(query->recordCount(), 3);
    QCOMPARE(query->recNo(), 0);
    QVERIFY(query->bof());
    query->last();
    // last() sets eof at once and still stands on the last row, so prior() goes to the second row
    // and not back to the third.
    QVERIFY(query->eof());
    QVERIFY(query->value(QStringLiteral("titulo")).isNull());
    query->prior();
    QCOMPARE(query->value(QStringLiteral("TITULO")).toString(), QStringLiteral("Canción"));
    // Read by row and column, this takes the first row while the second stays current.
    QCOMPARE(query->value(0, 1).toString(), QString(300, QChar(0xF1)));
    // The query reports the full 300 characters of the column; only CargaMemoria limits a field to
    // 255.
    QCOMPARE(query->fieldSize(1), 300);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, query->value(QStringLiteral("Nada")));
    query->close();
    QVERIFY(!query->isActive());
    QCOMPARE(query->recordCount(), 0);
}

// Each expression is placed in "SELECT ... AS v", so the type is the one the server reports for
// the result and no table is needed.
void TestNvkDBUtils::queryValueConversion_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    const auto moment = [](int hour, int minute, int ms) {
        return QVariant(AppContext::wallClock(QDate(2024, 3, 10), QTime(hour, minute, 0, ms)));
    };
    // 02:30 on 10 March 2024 does not exist in New York (the zone of this test); a wall-clock value keeps it.
    QTest::newRow("moment in a DST gap") << "CAST('2024-03-10 02:30:00' AS DATETIME)" << int(DataSet::ftDateTime)
                                         << moment(2, 30, 0);
    QTest::newRow("fraction") << "CAST('2024-03-10 13:05:00.25' AS DATETIME(3))" << int(DataSet::ftDateTime)
                              << moment(13, 5, 250);
    // The zero date is no calendar day. The column keeps its date type and the value becomes null.
    QTest::newRow("zero date") << "CAST('0000-00-00' AS DATE)" << int(DataSet::ftDate) << QVariant();
    // From five seconds past midnight to the next midnight is 23:59:55, close to the largest time
    // a QTime can hold.
    QTest::newRow("time") << "TIMEDIFF('2024-01-02 00:00:00', '2024-01-01 00:00:05')" << int(DataSet::ftTime)
                          << QVariant(QTime(23, 59, 55));
    // Minus five seconds has no QTime, so the value becomes null and does not wrap round to
    // 23:59:55.
    QTest::newRow("negative time") << "TIMEDIFF('2024-01-01 00:00:00', '2024-01-01 00:00:05')" << int(DataSet::ftTime)
                                   << QVariant();
    QTest::newRow("decimal") << "CAST(-12.5 AS DECIMAL(6,2))" << int(DataSet::ftBCD) << QVariant(-12.5);
    QTest::newRow("double") << "1.5e10" << int(DataSet::ftFloat) << QVariant(1.5e10);
    // -5000000000 does not fit into 32 bits and arrives as a large integer, while the same cast of
    // -5 below is reported as a plain integer.
    QTest::newRow("signed") << "CAST(-5000000000 AS SIGNED)" << int(DataSet::ftLargeint)
                            << QVariant(qlonglong(-5000000000LL));
    QTest::newRow("integer") << "CAST(-5 AS SIGNED)" << int(DataSet::ftInteger) << QVariant(-5);
    // The largest unsigned 64-bit number does not fit a signed one, so the value has to come as
    // qulonglong; as a signed number it would read -1.
    QTest::newRow("unsigned") << "CAST(18446744073709551615 AS UNSIGNED)" << int(DataSet::ftLargeint)
                              << QVariant(qulonglong(18446744073709551615ULL));
    QTest::newRow("bytes") << "X'00FF'" << int(DataSet::ftBlob) << QVariant(QByteArray("\x00\xff", 2));
    QTest::newRow("text") << "'ñandú'" << int(DataSet::ftWideString) << QVariant(QStringLiteral("ñandú"));
}

void TestNvkDBUtils::queryValueConversion()
{
    QFETCH(QString, expression);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    std::unique_ptr<TNVKZQuery> query = AbreQry(mysql_.get(), QStringLiteral("SELECT %1 AS v").arg(expression));
    // The type column of the test data is a plain int, hence the conversion.
    QCOMPARE(int(query->fieldType(0)), type);
    const QVariant actual = query->value(QStringLiteral("v"));
    // For an expected null only the null is checked and the type of the variant does not matter.
    if (expected.isNull())
        QVERIFY2(actual.isNull(), qPrintable(actual.toString()));
    else
        QCOMPARE(actual, expected);
}

// Fields are matched by name without regard to case, and each value takes the type of the
// destination field: the number 5 arrives in NUMERO as the text "5".
void TestNvkDBUtils::copiaRegistro()
{
    std::unique_ptr<TNVKZQuery> query = AbreQry(
        mysql_.get(), QStringLiteral("SELECT 5 AS Numero, 'x' AS Texto, NULL AS Nulo, 7 AS Fuera, NULL AS Vacio"));
    MemTable destino;
    destino.addField(QStringLiteral("NUMERO"), DataSet::ftString, 10);
    destino.addField(QStringLiteral("texto"), DataSet::ftString, 10);
    destino.addField(QStringLiteral("Nulo"), DataSet::ftInteger);
    destino.addField(QStringLiteral("Vacio"), DataSet::ftString, 10);
    destino.open();
    // CopiaRegistro only sets values, so the caller has to open a row before it and post it
    // afterwards.
    destino.append();
    query->CopiaRegistro(destino, QStringLiteral("TEXTO"));
    destino.post();
    const QVariant numero = destino.value(QStringLiteral("Numero"));
    QCOMPARE(numero.metaType(), QMetaType::fromType<QString>());
    QCOMPARE(numero.toString(), QStringLiteral("5"));
    // "TEXTO" in the exclusion list matches the field "texto", so the "x" of the source is not
    // copied.
    QVERIFY(destino.value(QStringLiteral("Texto")).isNull());  // excluded
    QVERIFY(destino.value(QStringLiteral("Nulo")).isNull());
    // A null copied into a text field stays null and does not become empty text.
    QVERIFY(destino.value(QStringLiteral("Vacio")).isNull());
    QCOMPARE(destino.fieldCount(), 4);  // Fuera has no field in Destino and is skipped
}

// Loads the three prepared rows and checks the fields made from the query, the values in them and
// what an attached view notices.
void TestNvkDBUtils::cargaMemoriaCopiesRowsAndTypes()
{
    MemTable memReporte;
    DataSetModel model(&memReporte);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    CargaMemoria(memReporte, mysql_.get(), QStringLiteral("SELECT * FROM reporte ORDER BY ID"),
                 QStringLiteral("Cargando datos ..."), true, false, true);
    QVERIFY(!ProgressWindowExists());
    // The load runs with updates suspended: the view gets one reset and not a signal for each row.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(memReporte.recordCount(), 3);
    // After the load the table stands on its first row, not on the last one added.
    QCOMPARE(memReporte.recNo(), 0);

    // VARCHAR becomes ftString, TEXT becomes ftWideMemo, DECIMAL becomes ftBCD and BIGINT becomes
    // ftLargeint.
    const QList<DataSet::FieldType> types{DataSet::ftInteger,  DataSet::ftString, DataSet::ftWideMemo,
                                          DataSet::ftDateTime, DataSet::ftBCD,    DataSet::ftLargeint,
                                          DataSet::ftFloat,    DataSet::ftDate,   DataSet::ftInteger};
    QCOMPARE(fieldNames(memReporte),
             (QStringList{"ID", "Titulo", "Nota", "Fecha", "Monto", "Cantidad", "Factor", "Dia", "Nulo"}));
    for (int i = 0; i < types.size(); ++i)
        QVERIFY2(memReporte.fieldType(i) == types[i], qPrintable(memReporte.fieldName(i)));
    // The column allows 300 characters, but the created field stops at 255, so the 300 letters of
    // the first title arrive as 255.
    QCOMPARE(memReporte.fieldSize(1), 255);

    QCOMPARE(memReporte.value(QStringLiteral("titulo")).toString(), QString(255, QChar(0xF1)));
    QVERIFY(memReporte.value(QStringLiteral("NOTA")).isNull());
    QVERIFY(memReporte.value(QStringLiteral("nulo")).isNull());
    const QDateTime fecha = memReporte.value(QStringLiteral("Fecha")).toDateTime();
    QCOMPARE(fecha, AppContext::wallClock(QDate(2024, 3, 15), QTime(13, 45, 7)));
    // The date-time carries the digits of the database marked as UTC. Read as local time in the
    // zone of this test, 13:45:07 would be another moment and the comparison above would fail.
    QCOMPARE(fecha.timeSpec(), Qt::UTC);
    QCOMPARE(memReporte.value(QStringLiteral("Monto")).toDouble(), 12.5);
    QCOMPARE(memReporte.value(QStringLiteral("Cantidad")).toLongLong(), 9000000000LL);
    QCOMPARE(memReporte.value(QStringLiteral("Factor")).toDouble(), 0.25);
    QCOMPARE(memReporte.value(QStringLiteral("Dia")).toDate(), QDate(2024, 3, 15));
    memReporte.next();
    QCOMPARE(memReporte.value(QStringLiteral("Titulo")).toString(), QStringLiteral("Canción"));
    QCOMPARE(memReporte.value(QStringLiteral("Nulo")).toInt(), 7);
    QVERIFY(memReporte.value(QStringLiteral("Monto")).isNull());
    memReporte.next();
    QVERIFY(memReporte.value(QStringLiteral("Titulo")).isNull());
    QCOMPARE(memReporte.value(QStringLiteral("Nota")).toString(), QString());
    // The empty note of the third row and the null note of the first have to stay different after
    // loading.
    QVERIFY(!memReporte.value(QStringLiteral("Nota")).isNull());
    QCOMPARE(memReporte.value(QStringLiteral("Nulo")).toInt(), 0);
}

// SQLite text columns become ftString of 255, whereas a MySQL TEXT column becomes ftWideMemo. The
// integer and real columns get ftInteger and ftFloat.
void TestNvkDBUtils::cargaMemoriaFromSqlite()
{
    std::unique_ptr<NvkConnection> sqlite = openSqlite();
    EjecutaSQL(sqlite.get(),
               QStringLiteral("CREATE TABLE IF NOT EXISTS e (ID INTEGER PRIMARY KEY, Nombre TEXT, Monto REAL)"));
    EjecutaSQL(sqlite.get(), QStringLiteral("DELETE FROM e"));
    EjecutaSQL(sqlite.get(), QStringLiteral("INSERT INTO e VALUES (1, 'Radio Uno', 1.5), (2, NULL, NULL)"));
    MemTable table;
    CargaMemoria(table, sqlite.get(), QStringLiteral("SELECT ID, Nombre, Monto FROM e ORDER BY ID"), QString(), false,
                 false, true);
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.fieldType(0), DataSet::ftInteger);
    QCOMPARE(table.fieldType(1), DataSet::ftString);
    QCOMPARE(table.fieldSize(1), 255);
    QCOMPARE(table.fieldType(2), DataSet::ftFloat);
    QCOMPARE(table.value(QStringLiteral("nombre")).toString(), QStringLiteral("Radio Uno"));
    // Moves to the second row, where the null name has to stay null beside the valid ID 2.
    table.last();
    QVERIFY(table.value(QStringLiteral("Nombre")).isNull());
    QCOMPARE(table.value(QStringLiteral("id")).toInt(), 2);
}

// Runs the same query three times into one table. The last two arguments of CargaMemoria decide
// what happens to the fields and rows already there: the first of them clears the fields, the
// second prepares them from the query.
void TestNvkDBUtils::cargaMemoriaFieldOptions()
{
    const QString sql = QStringLiteral("SELECT ID, Titulo FROM reporte");
    MemTable table;
    table.addField(QStringLiteral("Seleccionado"), DataSet::ftInteger);
    table.addField(QStringLiteral("TITULO"), DataSet::ftString, 3);
    table.open();
    // An empty row that the first load has to drop; if it stayed, the count would be 4.
    table.append();
    table.post();

    // Fields kept, missing ones created, previous rows dropped.
    CargaMemoria(table, mysql_.get(), sql, QString(), false, false, true);
    // "TITULO" is recognised as the query's Titulo, so it keeps its place and its size of 3. Only
    // ID is missing, and it is added at the end.
    QCOMPARE(fieldNames(table), (QStringList{"Seleccionado", "TITULO", "ID"}));
    QCOMPARE(table.recordCount(), 3);
    table.setRecNo(1);
    QCOMPARE(table.value(QStringLiteral("titulo")).toString(), QStringLiteral("Can"));
    // A field the query does not supply stays null in the loaded rows.
    QVERIFY(table.value(QStringLiteral("Seleccionado")).isNull());

    // Without field preparation the rows are added to the ones there.
    CargaMemoria(table, mysql_.get(), sql, QString(), false, false, false);
    // The three rows of the first load and three more.
    QCOMPARE(table.recordCount(), 6);

    // Clearing the fields rebuilds them from the query alone.
    CargaMemoria(table, mysql_.get(), sql, QString(), false, true, true);
    QCOMPARE(fieldNames(table), (QStringList{"ID", "Titulo"}));
    QCOMPARE(table.recordCount(), 3);
}

// The second load fails when its query is opened. The rows of the first load must survive, and
// everything begun for the failed one has to be undone although an exception passes through.
void TestNvkDBUtils::cargaMemoriaFailureKeepsRows()
{
    MemTable table;
    DataSetModel model(&table);
    CargaMemoria(table, mysql_.get(), QStringLiteral("SELECT ID FROM reporte"), QString(), true, false, true);
    try {
        CargaMemoria(table, mysql_.get(), QStringLiteral("SELECT ID FROM REPORTES_ONDARA_1900.R01"),
                     QStringLiteral("Cargando datos ..."), true, false, true);
        QFAIL("the load did not fail");
    } catch (const EDatabaseError &) {
    }
    QCOMPARE(table.recordCount(), 3);
    // If updates stayed suspended after the error, views of this table would not follow later
    // changes.
    QVERIFY(!table.updatesSuspended());
    QVERIFY(!ProgressWindowExists());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(sqlErrorFiles().size(), 1);
}

// The list is split at the commas and blanks are not removed. In "ID, NOMBRE" the second name is "
// NOMBRE" with a leading blank, which matches no field, so Nombre is kept. Case does not matter.
void TestNvkDBUtils::preparaCamposExclusions_data()
{
    QTest::addColumn<QString>("excluidos");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("bare comma") << "ID,NOMBRE" << QStringList{"Extra"};
    QTest::newRow("blank after comma") << "ID, NOMBRE" << QStringList{"Nombre", "Extra"};
    QTest::newRow("lower case") << "extra" << QStringList{"ID", "Nombre"};
    QTest::newRow("none") << "" << QStringList{"ID", "Nombre", "Extra"};
}

// Only the fields of the query count here, so it is of no importance which rows items holds at
// this point.
void TestNvkDBUtils::preparaCamposExclusions()
{
    QFETCH(QString, excluidos);
    QFETCH(QStringList, fields);
    std::unique_ptr<TNVKZQuery> origen =
        AbreQry(mysql_.get(), QStringLiteral("SELECT id AS ID, nombre AS Nombre, 1 AS Extra FROM items"));
    MemTable destino;
    destino.addField(QStringLiteral("Viejo"), DataSet::ftInteger);
    // The last argument clears the old fields, so Viejo has to disappear. The table is closed
    // before the call and open after it.
    PreparaCampos(*origen, destino, excluidos, true);
    QVERIFY(destino.isActive());
    QCOMPARE(fieldNames(destino), fields);
}

// ConectaBD keeps an existing connection when it is asked for the same server, database and user,
// and connects anew otherwise. Errors are added to the text the caller passes in.
void TestNvkDBUtils::conectaBDConnectsOnce()
{
    NvkConnection connection;
    // A protocol that ConectaBD has to replace with the one for MySQL.
    connection.setProtocol(QStringLiteral("sqlite-3"));
    QString errores;
    // CONNECTION_ID() is the server's number for the session. The same number after a second call
    // proves that the connection was kept, a different one that a new session was opened.
    const auto sessionId = [&connection] {
        return AbreQry(&connection, QStringLiteral("SELECT CONNECTION_ID() AS Sesion"))
            ->value(QStringLiteral("Sesion"));
    };
    QVERIFY(ConectaBD(&connection, server_.host, kDatabase, errores, server_.password, server_.user));
    QCOMPARE(connection.protocol(), QStringLiteral("mysql-5"));
    const QVariant first = sessionId();
    // Host, database and user in upper case still count as the same ones, so no new session may be
    // opened.
    QVERIFY(ConectaBD(&connection, server_.host.toUpper(), kDatabase.toUpper(), errores, server_.password,
                      server_.user.toUpper()));
    QCOMPARE(sessionId(), first);
    QVERIFY(errores.isEmpty());

    QVERIFY(ConectaBD(&connection, server_.host, QStringLiteral("information_schema"), errores, server_.password,
                      server_.user));
    QVERIFY(sessionId() != first);

    // The database changes back as well, so the call has to log in again and meets the wrong
    // password.
    QVERIFY(!ConectaBD(&connection, server_.host, kDatabase, errores, server_.password + QStringLiteral("x"),
                       server_.user));
    QVERIFY2(errores.contains(QStringLiteral("Access denied")), qPrintable(errores));
    // The first error stands alone. The second is added after the separator "\n\r", so two
    // failures leave exactly one separator in the text.
    QVERIFY(!errores.contains(QStringLiteral("\n\r")));
    QVERIFY(!ConectaBD(&connection, server_.host, kDatabase, errores, server_.password + QStringLiteral("x"),
                       server_.user));
    QCOMPARE(errores.count(QStringLiteral("\n\r")), 1);
    // After a failed attempt the connection is closed and does not fall back to the earlier
    // session.
    QVERIFY(!connection.connected());
}

void TestNvkDBUtils::existeBDAndTabla()
{
    // Names that only work quoted: a blank, a hyphen, a backtick.
    const QString odd = QStringLiteral("fidelos dbtest-`x");
    // Inside a quoted name a backtick is written twice, so this creates the database whose name is
    // held in odd.
    run(QStringLiteral("CREATE DATABASE IF NOT EXISTS `fidelos dbtest-``x`"));
    run(QStringLiteral("CREATE TABLE IF NOT EXISTS `fidelos dbtest-``x`.`R 01` (ID INT)"));
    // The table was created as "R 01"; the lookup ignores case in its name.
    QVERIFY(ExisteTabla(mysql_.get(), odd, QStringLiteral("r 01")));
    QVERIFY(!ExisteTabla(mysql_.get(), odd, QStringLiteral("items")));
    // Dropped here because cleanupTestCase does not know this name.
    run(QStringLiteral("DROP DATABASE `fidelos dbtest-``x`"));

    QVERIFY(ExisteBD(mysql_.get(), kDatabase.toUpper()));
    QVERIFY(!ExisteBD(mysql_.get(), QStringLiteral("no_existe")));
    QVERIFY(ExisteTabla(mysql_.get(), kDatabase, QStringLiteral("ITEMS")));
    QVERIFY(!ExisteTabla(mysql_.get(), kDatabase, QStringLiteral("nada")));
    // A table in a database that does not exist is simply not there: the answer is false and no
    // exception is raised.
    QVERIFY(!ExisteTabla(mysql_.get(), QStringLiteral("no_existe"), QStringLiteral("items")));
}

// This function logs in by itself with the account given. A wrong password gives false, just as a
// missing database does, so false does not tell which of the two it was.
void TestNvkDBUtils::existeBDEnServidor()
{
    QVERIFY(ExisteBDEnServidor(server_.host, server_.user, server_.password, kDatabase));
    QVERIFY(!ExisteBDEnServidor(server_.host, server_.user, server_.password, QStringLiteral("no_existe")));
    QVERIFY(!ExisteBDEnServidor(server_.host, server_.user, QStringLiteral("mala"), kDatabase));
}

// Creates the database three times: without debug mode, with it, and with a collation the server
// does not know. The debug file records the statement, and after a failure the error too.
void TestNvkDBUtils::creaBaseDatos()
{
    const QString name = kDatabase + QStringLiteral("_nueva");
    const QString debugFile =
        AppContext::appDir() + QStringLiteral("DEBUG/CreateDatabase_") + name + QStringLiteral(".sql");
    // Old text, which a successful call has to clear.
    QString errores = QStringLiteral("anterior");

    QVERIFY(CreaBaseDatos(mysql_.get(), name, errores, QString()));
    QVERIFY(errores.isEmpty());
    QVERIFY(ExisteBD(mysql_.get(), name));
    QVERIFY(!QFile::exists(debugFile));

    SetDebugMode(true);
    // The database exists already, but the statement says IF NOT EXISTS, so the call succeeds
    // again.
    QVERIFY(CreaBaseDatos(mysql_.get(), name, errores, QStringLiteral("utf8mb4_general_ci")));
    QCOMPARE(readTextFile(debugFile),
             QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` COLLATE utf8mb4_general_ci\r\n").arg(name));

    QVERIFY(!CreaBaseDatos(mysql_.get(), name, errores, QStringLiteral("no_such_collation")));
    QVERIFY2(errores.startsWith(QStringLiteral("EDatabaseError: ")), qPrintable(errores));
    // Skips the 16 characters of "EDatabaseError: " and leaves the bare message, which the debug
    // file shows on a line of its own below the class.
    const QString message = errores.mid(16);
    // The file holds only the latest statement, so it was written anew and not extended.
    QCOMPARE(
        readTextFile(debugFile),
        QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` COLLATE no_such_collation\r\n\r\nEDatabaseError\r\n%2\r\n")
            .arg(name, message));
    // The failed statement also leaves the usual SQL error file beside the debug file.
    QCOMPARE(sqlErrorFiles().size(), 1);
}

// The name goes into a quoted identifier and into the name of the debug file, so backticks and
// path parts are refused, as is an empty name. The collation stands unquoted in the statement and
// must not bring a second one with it.
void TestNvkDBUtils::creaBaseDatosRefusesOddNames_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("collation");
    QTest::newRow("backtick") << "x`; DROP DATABASE fidelos_dbtest; -- "
                              << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("folder") << "../fuera"
                            << "";
    QTest::newRow("collation with statement") << "fidelos_dbtest_otra"
                                              << "utf8mb4_bin; DROP DATABASE x";
}

void TestNvkDBUtils::creaBaseDatosRefusesOddNames()
{
    QFETCH(QString, database);
    QFETCH(QString, collation);
    // With debug mode on, a name that got as far as the statement would leave a file. The empty
    // DEBUG folder at the end therefore shows that the refusal came before anything was written or
    // sent.
    SetDebugMode(true);
    QString errores;
    QVERIFY(!CreaBaseDatos(mysql_.get(), database, errores, collation));
    QVERIFY(errores.startsWith(QStringLiteral("EDatabaseError: ")));
    QVERIFY(ExisteBD(mysql_.get(), kDatabase));
    // The name in the last data row is valid by itself, so this checks that a refused collation
    // stops the creation as a whole.
    QVERIFY(!ExisteBD(mysql_.get(), QStringLiteral("fidelos_dbtest_otra")));
    QVERIFY(QDir(AppContext::appDir() + QStringLiteral("DEBUG")).isEmpty());
}

// Sends the characters that have a meaning inside a MySQL string through CadenaMySQL and reads
// them back: backslash, zero, control characters, character 26 and both quotes. CadenaMySQL
// supplies the surrounding quotes itself, so the statement adds none.
void TestNvkDBUtils::cadenaMySQLRoundTrip()
{
    QString text = QStringLiteral("a\\b");
    text += QChar(0);
    text += QStringLiteral("\b\t\n\r");
    text += QChar(26);
    text += QStringLiteral("\"'\\' OR 1=1; -- áéíóú ñÑ ü €");
    const qint64 id = EjecutaSQL(
        mysql_.get(), QStringLiteral("INSERT INTO textos (texto) VALUES (") + CadenaMySQL(text) + QStringLiteral(")"));
    QVERIFY(id > 0);
    std::unique_ptr<TNVKZQuery> back =
        AbreQry(mysql_.get(), QStringLiteral("SELECT texto, LENGTH(texto) AS Bytes FROM textos WHERE id = %1").arg(id));
    QCOMPARE(back->recordCount(), 1);
    QCOMPARE(back->value(QStringLiteral("texto")).toString(), text);
    // LENGTH counts bytes and not characters, so the text is measured in UTF-8, where ñ takes two
    // bytes and € three. An escape character left in the stored text would show here as an extra
    // byte.
    QCOMPARE(back->value(QStringLiteral("Bytes")).toInt(), int(text.toUtf8().size()));
}

// Unlike the memory table tests, these use the full application object where the GUI modules are
// linked, as loading data can involve a progress window.
QTEST_MAIN(TestNvkDBUtils)
#include "tst_NvkDBUtils.moc"

// The activity log on the private MariaDB server: the table is made or repaired on first need and every
// text is stored exactly as given.

#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "core/nvkUtils.h"
#include "db/ActivityLog.h"
#include "db/MuestraErrores.h"
#include "db/NvkDBUtils.h"
#include "db/RevisaDBMySQL.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QScopeGuard>
#include <QtTest>

namespace {

// Both servers use this name: the ordinary one for the whole run, the lenient one for the two
// truncation tests, so each side has to drop its own copy.
const QString kDatabase = QStringLiteral("fidelos_activity");
// The fixed "now" of the run. It has no milliseconds because a plain datetime column keeps whole
// seconds, so FechaLocal can be compared with it for equality.
const QDateTime kMoment = AppContext::wallClock(QDate(2024, 5, 15), QTime(10, 3, 25));

}  // namespace

// Qt Test calls initTestCase once, init before each test and each data row, and cleanupTestCase at
// the end. The database is made once, while the table is dropped before each test, so a test has
// to create the table itself or let its first log call do so. The flag that the table was checked,
// the default connection, the clock and the observer are global state, which the fixture or the
// tests put back.
class TestActivityLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void definitionLines();
    void firstCallCreatesTableThenOnlyInserts();
    void accionStoredUnchanged_data();
    void accionStoredUnchanged();
    void tableLackingColumnIsRepaired();
    void repairKeepsColumnsHoldingData();
    void repairNeverTruncates_data();
    void repairNeverTruncates();
    void insertNeverTruncates_data();
    void insertNeverTruncates();
    void defaultConnectionIsUsed();
    void sqliteConnectionKeepsNoLog();
    void errorsShownToTheUserAreLogged();

private:
    // Opens a new connection on each call, owned by the caller. It throws instead of returning
    // null, so callers use the result unchecked.
    std::unique_ptr<NvkConnection> connect() const;
    std::unique_ptr<TNVKZQuery> row(NvkConnection *connection, qint64 id) const;
    // A fresh test database on the server without strict mode, whose settings become the INI's; none when
    // that server is not running.
    static std::unique_ptr<NvkConnection> freshLenientDatabase();

    // Keeps the temporary application folder in existence as long as the test object lives;
    // QTemporaryDir deletes its folder when destroyed.
    std::unique_ptr<QTemporaryDir> appDir_;
    TestPrompts *prompts_ = nullptr;
    // Filled in initTestCase. Besides connect(), the truncation tests need it to write the
    // ordinary server's settings back after working on the lenient one.
    TestEnvironment::MySqlServer server_;
};

std::unique_ptr<NvkConnection> TestActivityLog::connect() const
{
    std::unique_ptr<NvkConnection> connection = NuevaConeccion(server_.host, kDatabase, server_.user, server_.password);
    // A missing connection becomes an exception here, which ends the test with a message instead
    // of a null dereference further on.
    if (!connection)
        throw EDatabaseError(QStringLiteral("No connection to ") + kDatabase);
    return connection;
}

std::unique_ptr<TNVKZQuery> TestActivityLog::row(NvkConnection *connection, qint64 id) const
{
    // ID is the primary key, so the result has one row or none. Callers read values straight away,
    // from the first row.
    return AbreQry(connection, QStringLiteral("SELECT * FROM ActivityLog WHERE ID = %1").arg(id));
}

std::unique_ptr<NvkConnection> TestActivityLog::freshLenientDatabase()
{
    const TestEnvironment::MySqlServer lenient = TestEnvironment::lenientMysqlServer();
    // Null is a normal answer here, not an exception: the callers turn it into a test failure that
    // explains how to start the server.
    return lenient.available() ? TestEnvironment::freshDatabase(lenient, kDatabase) : nullptr;
}

void TestActivityLog::initTestCase()
{
    prompts_ = TestPrompts::install();
    appDir_ = TestEnvironment::useTemporaryAppDir();
    // Later calls that ask for the time get kMoment until cleanupTestCase removes this provider.
    AppContext::setNowProvider([] { return kMoment; });
    server_ = TestEnvironment::mysqlServer();
    if (!server_.available())
        return;  // the tests that need the server fail on their own
    // Only the success of the call matters. The connection it returns is dropped at once, and the
    // tests open their own through connect().
    QVERIFY(TestEnvironment::freshDatabase(server_, kDatabase));
}

void TestActivityLog::init()
{
    prompts_->clear();
    // The flag has to go together with the table dropped below. If it stayed true from an earlier
    // test, the next log call would skip the check and insert into a table that no longer exists.
    SetTablaRevisada(false);
    SetDefaultConnection(nullptr);
    // The temporary connection lives until the end of the whole statement, so the raw pointer
    // stays valid while the DROP runs.
    if (server_.available())
        EjecutaSQL(connect().get(), QStringLiteral("DROP TABLE IF EXISTS ActivityLog"));
}

void TestActivityLog::cleanupTestCase()
{
    SetRevisaObserver({});
    AppContext::setNowProvider({});
    if (!server_.available())
        return;
    // Connects to the server's own mysql database, so that the cleanup does not depend on
    // kDatabase still being there.
    std::unique_ptr<NvkConnection> admin =
        NuevaConeccion(server_.host, QStringLiteral("mysql"), server_.user, server_.password);
    if (admin)
        EjecutaSQL(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + IdentificadorMySQL(kDatabase));
}

// Needs no server: it fixes the text of the definition line by line. The repair tests rely on
// these column types when they expect a column to be added, dropped or refused.
void TestActivityLog::definitionLines()
{
    TDBObjectDefinition definition;
    DefineActivityLog(definition, QStringLiteral("ActivityLog"));
    // Order and punctuation count, as the lines together form one statement: each column line ends
    // with a comma except the last, Version. The sizes set the limits used further down: Usuario
    // takes 200 characters and Accion, a text column, 65,535 bytes.
    const QStringList expected = {
        QStringLiteral("CREATE TABLE `ActivityLog` ("),
        QStringLiteral("ID int(11) NOT NULL auto_increment,"),
        QStringLiteral("PRIMARY KEY  (ID),"),
        QStringLiteral("TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"),
        QStringLiteral("FechaLocal datetime,"),
        QStringLiteral("IP varchar(200),"),
        QStringLiteral("MAC varchar(200),"),
        QStringLiteral("Usuario varchar(200),"),
        QStringLiteral("Accion text,"),
        QStringLiteral("Objeto varchar(200),"),
        QStringLiteral("IDObjeto int(11),"),
        QStringLiteral("Programa varchar(200),"),
        QStringLiteral("Version varchar(50)"),
        QStringLiteral(")"),
        QStringLiteral("COLLATE='utf8_general_ci'"),
        QStringLiteral("ENGINE=MyISAM;"),
    };
    // The conversion to a list covers the lines alone, so the object's name is compared
    // separately.
    QCOMPARE(QStringList(definition), expected);
    QCOMPARE(definition.Name, QStringLiteral("ActivityLog"));
}

void TestActivityLog::firstCallCreatesTableThenOnlyInserts()
{
    REQUIRE_MYSQL(server);
    std::unique_ptr<NvkConnection> connection = connect();
    // Confirms the starting point: init dropped the table, so the CREATE seen below must come from
    // the log call itself.
    QVERIFY(!ExisteTabla(connection.get(), kDatabase, QStringLiteral("ActivityLog")));
    QStringList statements;
    // The observer hears of the statements that create or repair the table, not of the insert.
    // That is why one statement is expected after the first call, although that call also writes a
    // row.
    SetRevisaObserver([&](const QString &sql) { statements.append(sql); });

    const qint64 first = RegistraActividad(connection.get(), QStringLiteral("Abrió el catálogo"), QStringLiteral("ana"),
                                           17, QStringLiteral("Estaciones"));
    QCOMPARE(statements.size(), 1);
    QVERIFY(statements.first().startsWith(QStringLiteral("CREATE TABLE `ActivityLog` (")));
    QVERIFY(TablaRevisada());
    QVERIFY(first > 0);
    std::unique_ptr<TNVKZQuery> written = row(connection.get(), first);
    QCOMPARE(written->recordCount(), 1);
    QCOMPARE(written->value(QStringLiteral("Accion")).toString(), QStringLiteral("Abrió el catálogo"));
    QCOMPARE(written->value(QStringLiteral("Usuario")).toString(), QStringLiteral("ana"));
    QCOMPARE(written->value(QStringLiteral("Objeto")).toString(), QStringLiteral("Estaciones"));
    QCOMPARE(written->value(QStringLiteral("IDObjeto")).toInt(), 17);
    // Shows that the row carries the program's own clock, fixed to 2024-05-15 10:03:25, and not
    // the server's.
    QCOMPARE(written->value(QStringLiteral("FechaLocal")).toDateTime(), kMoment);
    QCOMPARE(written->value(QStringLiteral("Programa")).toString(), NombreProducto());
    QCOMPARE(written->value(QStringLiteral("Version")).toString(), VersionPrograma());
    QCOMPARE(written->value(QStringLiteral("IP")).toString(), DireccionIP());
    QCOMPARE(written->value(QStringLiteral("MAC")).toString(), DireccionMAC());
    // The definition gives TS the server's current time as its default. The fixed clock does not
    // reach the server, so only the presence of a value can be checked.
    QVERIFY(!written->value(QStringLiteral("TS")).isNull());

    // Later calls only insert; without an object neither Objeto nor IDObjeto is written.
    statements.clear();
    const qint64 second = RegistraActividad(connection.get(), QStringLiteral("Cerró"));
    SetRevisaObserver({});
    // The first call set the checked flag, so this one goes directly to the insert and the
    // observer hears nothing.
    QCOMPARE(statements, QStringList());
    // The numbers follow each other because the table was just created and this test is its only
    // writer.
    QCOMPARE(second, first + 1);
    written = row(connection.get(), second);
    // QString comparison treats null and empty alike, so this accepts a NULL or an empty Usuario.
    // The two checks below are stricter and ask for NULL.
    QCOMPARE(written->value(QStringLiteral("Usuario")).toString(), QString());
    QVERIFY(written->value(QStringLiteral("Objeto")).isNull());
    QVERIFY(written->value(QStringLiteral("IDObjeto")).isNull());
    QCOMPARE(prompts_->shown.size(), 0);
}

void TestActivityLog::accionStoredUnchanged_data()
{
    QTest::addColumn<QString>("accion");
    QTest::newRow("quotes") << QStringLiteral("O'Brien dijo \"hola\" y `adiós`");
    // After C++ unescaping the text still holds a backslash followed by the letter n, and a
    // backslash before a quote. A server reading these as escapes would store a line break or lose
    // the backslash.
    QTest::newRow("backslashes") << QStringLiteral("C:\\Temp\\ y \\n literal y \\' y \\\\");
    // Mixes CR LF, a single LF, a tab and a final CR, so any normalising of line ends or trimming
    // at the end would show.
    QTest::newRow("line breaks and tabs")
        << QStringLiteral("Se notificó al usuario de errores: \r\n- Uno.\r\n  C:\\ruta.\n\tfin\r");
    // Pasted unescaped between quotes, this would end the literal and drop the table. Reading the
    // row back shows it was taken as plain text.
    QTest::newRow("statement-like") << QStringLiteral("'); DROP TABLE ActivityLog; -- ");
}

void TestActivityLog::accionStoredUnchanged()
{
    QFETCH(QString, accion);
    REQUIRE_MYSQL(server);
    std::unique_ptr<NvkConnection> connection = connect();
    // The suffix makes Usuario differ from Accion, so values written to each other's column would
    // be noticed.
    const QString usuario = accion + QStringLiteral(" (usuario)");
    // Objeto is a varchar(200); the cut at 150 keeps longer data rows within it, since this test
    // is about unchanged text and not about length.
    const QString objeto = accion.left(150);
    const qint64 id = RegistraActividad(connection.get(), accion, usuario, 3, objeto);
    std::unique_ptr<TNVKZQuery> written = row(connection.get(), id);
    QCOMPARE(written->value(QStringLiteral("Accion")).toString(), accion);
    QCOMPARE(written->value(QStringLiteral("Usuario")).toString(), usuario);
    QCOMPARE(written->value(QStringLiteral("Objeto")).toString(), objeto);
}

void TestActivityLog::tableLackingColumnIsRepaired()
{
    REQUIRE_MYSQL(server);
    std::unique_ptr<NvkConnection> connection = connect();
    CreaActivityLog(connection.get(), QStringLiteral("ActivityLog"));
    // Makes the table differ in both directions: MAC is missing and Sobrante is a column the
    // definition does not know.
    EjecutaSQL(connection.get(), QStringLiteral("ALTER TABLE ActivityLog DROP COLUMN MAC, ADD COLUMN Sobrante int"));
    QStringList statements;
    SetRevisaObserver([&](const QString &sql) { statements.append(sql); });

    const qint64 id = RegistraActividad(connection.get(), QStringLiteral("Reparada"));
    SetRevisaObserver({});
    // The missing column is added before the surplus one is dropped. The name arrives as SOBRANTE,
    // which still matches because column names ignore case on the server. The drop is expected
    // because no row holds a value in that column.
    QCOMPARE(statements, (QStringList{QStringLiteral("ALTER TABLE `ActivityLog`\r\nADD COLUMN MAC varchar(200)"),
                                      QStringLiteral("ALTER TABLE `ActivityLog` DROP COLUMN `SOBRANTE`")}));
    QVERIFY(TablaRevisada());
    std::unique_ptr<TNVKZQuery> written = row(connection.get(), id);
    QCOMPARE(written->value(QStringLiteral("Accion")).toString(), QStringLiteral("Reparada"));
    QCOMPARE(written->value(QStringLiteral("MAC")).toString(), DireccionMAC());
    // Repair and insert happen within one call, and the row must be written exactly once.
    QCOMPARE(AbreQry(connection.get(), QStringLiteral("SELECT COUNT(*) AS n FROM ActivityLog"))
                 ->value(QStringLiteral("n"))
                 .toInt(),
             1);
}

void TestActivityLog::repairKeepsColumnsHoldingData()
{
    REQUIRE_MYSQL(server);
    std::unique_ptr<NvkConnection> connection = connect();
    CreaActivityLog(connection.get(), QStringLiteral("ActivityLog"));
    // Another program shares the table: it added a column and wrote into it; an unknown column stays empty.
    EjecutaSQL(connection.get(),
               QStringLiteral("ALTER TABLE ActivityLog DROP COLUMN MAC, ADD COLUMN Estudio varchar(40), "
                              "ADD COLUMN Vacia int"));
    // Gives Estudio a value and leaves Vacia NULL in the only row. That difference decides which
    // of the two unknown columns survives the repair.
    EjecutaSQL(connection.get(),
               QStringLiteral("INSERT INTO ActivityLog (Accion, Estudio) VALUES ('de otro programa', 'Cabina 2')"));

    const qint64 id = RegistraActividad(connection.get(), QStringLiteral("Reparada"));
    // Keeping Estudio must not stop the rest of the repair: MAC is added again and filled by the
    // same call.
    QCOMPARE(row(connection.get(), id)->value(QStringLiteral("MAC")).toString(), DireccionMAC());
    const std::unique_ptr<TNVKZQuery> other =
        AbreQry(connection.get(), QStringLiteral("SELECT Estudio FROM ActivityLog WHERE Accion = 'de otro programa'"));
    QCOMPARE(other->recordCount(), 1);
    QCOMPARE(other->value(QStringLiteral("Estudio")).toString(), QStringLiteral("Cabina 2"));
    const std::unique_ptr<TNVKZQuery> columns =
        AbreQry(connection.get(), QStringLiteral("SHOW COLUMNS FROM ActivityLog"));
    QStringList names;
    // SHOW COLUMNS gives the field name in its first column. Upper case makes the checks below
    // independent of how the name is spelled in the table.
    for (int r = 0; r < columns->recordCount(); ++r)
        names << columns->value(r, 0).toString().toUpper();
    QVERIFY(names.contains(QStringLiteral("ESTUDIO")));
    QVERIFY(!names.contains(QStringLiteral("VACIA")));
}

void TestActivityLog::repairNeverTruncates_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("wider");
    QTest::addColumn<QString>("value");
    QTest::newRow("500 characters into varchar(200)") << "Usuario"
                                                      << "varchar(500)" << QString(500, QLatin1Char('u'));
    // The 11 in int(11) is a display width, not a range. The largest int is 2,147,483,647, so
    // 9,999,999,999 needs the bigint.
    QTest::newRow("9,999,999,999 into int(11)") << "IDObjeto"
                                                << "bigint"
                                                << "9999999999";
}

// On a server without strict mode a column change clips what does not fit, silently. The reconciler must
// fail instead and leave the stored value as it was.
void TestActivityLog::repairNeverTruncates()
{
    QFETCH(QString, column);
    QFETCH(QString, wider);
    QFETCH(QString, value);
    // Set up before the lenient database is opened, because opening it changes the INI settings.
    // The guard also runs when a check below leaves the test early, so later tests find the
    // ordinary server again.
    const auto restore = qScopeGuard([this] { TestEnvironment::writeMySqlSettings(server_); });
    std::unique_ptr<NvkConnection> connection = freshLenientDatabase();
    QVERIFY2(connection,
             "The lenient MariaDB server is not running: run the tests with scripts/test.sh "
             "(FIDELOS_TEST_MYSQL_LENIENT_HOST/PORT are not set).");

    CreaActivityLog(connection.get(), QStringLiteral("ActivityLog"));
    // Widens one column beyond the definition, so that the next CreaActivityLog would have to
    // narrow it over a value that does not fit.
    EjecutaSQL(connection.get(), QStringLiteral("ALTER TABLE ActivityLog MODIFY %1 %2").arg(column, wider));
    EjecutaSQL(connection.get(),
               QStringLiteral("INSERT INTO ActivityLog (Accion, %1) VALUES ('ancho', '%2')").arg(column, value));
    // The server of this test does clip: a plain change on a copy of the table loses the value.
    EjecutaSQL(connection.get(), QStringLiteral("CREATE TABLE Copia ENGINE=MyISAM AS SELECT * FROM ActivityLog"));
    // Narrows both columns so that one statement serves both data rows: 500 characters become 200,
    // and 9,999,999,999 becomes 2,147,483,647. ActivityLog itself stays wide for the real check.
    EjecutaSQL(connection.get(),
               QStringLiteral("ALTER TABLE Copia MODIFY Usuario varchar(200), MODIFY IDObjeto int(11)"));
    QVERIFY(AbreQry(connection.get(), QStringLiteral("SELECT %1 FROM Copia").arg(column))->value(column).toString()
            != value);

    bool refused = false;
    try {
        CreaActivityLog(connection.get(), QStringLiteral("ActivityLog"));
    } catch (const EDatabaseError &) {
        refused = true;
    }
    QVERIFY(refused);
    // Refusing is not enough: the full value must still be readable, which shows that the column
    // was not narrowed before the error.
    QCOMPARE(
        AbreQry(connection.get(), QStringLiteral("SELECT %1 FROM ActivityLog").arg(column))->value(column).toString(),
        value);
    // cleanupTestCase connects only to the ordinary server, so the database on the lenient one is
    // dropped here.
    EjecutaSQL(connection.get(), QStringLiteral("DROP DATABASE ") + IdentificadorMySQL(kDatabase));
}

void TestActivityLog::insertNeverTruncates_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("usuario");
    // Each letter takes one byte, so 70,000 exceeds the 65,535 bytes of a text column. The user
    // name fits, which leaves Accion as the only cause of the error.
    QTest::newRow("70,000 bytes of Accion") << QString(70000, QLatin1Char('a')) << QStringLiteral("clerk");
    QTest::newRow("300 characters of Usuario") << QStringLiteral("una acción") << QString(300, QLatin1Char('u'));
}

// On a server without strict mode an insert clips what does not fit, silently. The log's own insert is
// strict: the value is refused and the caller told, and nothing cut is stored.
void TestActivityLog::insertNeverTruncates()
{
    QFETCH(QString, accion);
    QFETCH(QString, usuario);
    const auto restore = qScopeGuard([this] { TestEnvironment::writeMySqlSettings(server_); });
    std::unique_ptr<NvkConnection> connection = freshLenientDatabase();
    QVERIFY2(connection,
             "The lenient MariaDB server is not running: run the tests with scripts/test.sh "
             "(FIDELOS_TEST_MYSQL_LENIENT_HOST/PORT are not set).");
    CreaActivityLog(connection.get(), QStringLiteral("ActivityLog"));
    // Marks the table as checked, so the call below goes directly to the insert and the error can
    // only come from there.
    SetTablaRevisada(true);

    QString error;
    try {
        RegistraActividad(connection.get(), accion, usuario);
    } catch (const EDatabaseError &e) {
        error = e.message();
    }
    // The words come from the server's own message for an oversized value. If nothing was thrown,
    // error is still empty and this check fails as well.
    QVERIFY2(error.contains(QStringLiteral("Data too long")), qPrintable(error));
    // The table is MyISAM, which has no transactions, so a shortened row could not be rolled back.
    // An empty table shows that the value was refused before anything was written.
    QCOMPARE(AbreQry(connection.get(), QStringLiteral("SELECT COUNT(*) AS n FROM ActivityLog"))
                 ->value(QStringLiteral("n"))
                 .toInt(),
             0);
    // A value that fits is stored as given, and its ID answered.
    const qint64 id = RegistraActividad(connection.get(), QStringLiteral("cabe"), QStringLiteral("clerk"));
    QCOMPARE(row(connection.get(), id)->value(QStringLiteral("Accion")).toString(), QStringLiteral("cabe"));
    EjecutaSQL(connection.get(), QStringLiteral("DROP DATABASE ") + IdentificadorMySQL(kDatabase));
}

void TestActivityLog::defaultConnectionIsUsed()
{
    REQUIRE_MYSQL(server);
    std::unique_ptr<NvkConnection> connection = connect();
    // MuestraErrores and calls without a connection reach the log through this global pointer. It
    // does not keep the connection alive, so it is cleared before the local object goes.
    SetDefaultConnection(connection.get());
    const qint64 id = RegistraActividad(nullptr, QStringLiteral("Sin conexión dada"), QString(), -1, QString());
    SetDefaultConnection(nullptr);
    QCOMPARE(row(connection.get(), id)->value(QStringLiteral("Accion")).toString(),
             QStringLiteral("Sin conexión dada"));
}

void TestActivityLog::sqliteConnectionKeepsNoLog()
{
    const QString file = AppContext::appDir() + QStringLiteral("Config.db");
    NvkConnection sqlite;
    sqlite.setProtocol(QStringLiteral("sqlite-3"));
    sqlite.setDatabase(file);
    sqlite.connect();
    SetDefaultConnection(&sqlite);
    // Error files are named after "now", which is fixed here: start from an empty folder.
    const QString debugFolder = AppContext::appDir() + QStringLiteral("DEBUG");
    // removeRecursively also answers true when the folder does not exist, so this holds whether or
    // not an earlier test left error files.
    QVERIFY(QDir(debugFolder).removeRecursively());
    bool raised = false;
    try {
        RegistraActividad(nullptr, QStringLiteral("El usuario eligió no ver los siguientes errores: \r\n- Uno."));
    } catch (const EDatabaseError &) {
        raised = true;
    }
    // Cleared before the checks: a failing one returns at once, and the global pointer would then
    // refer to a destroyed local object.
    SetDefaultConnection(nullptr);
    QVERIFY(raised);
    // The refused call must not count as a check, or a later call on a MySQL connection would skip
    // creating the table.
    QVERIFY(!TablaRevisada());
    QCOMPARE(sqlite.sqlDatabase().tables(), QStringList());
    QVERIFY(!QFileInfo::exists(debugFolder));  // no statement ran, so no SQL error file
    QCOMPARE(prompts_->shown.size(), 0);
}

// The include that follows brings in the meta-object code, needed because the Q_OBJECT class is
// declared in a .cpp. It has to come after the class.
QTEST_MAIN(TestActivityLog)
#include "test_ActivityLog.moc"

void TestActivityLog::errorsShownToTheUserAreLogged()
{
    REQUIRE_MYSQL(server);
    std::unique_ptr<NvkConnection> connection = connect();
    // MuestraErrores takes no connection, so its log entries can only get here through the default
    // one.
    SetDefaultConnection(connection.get());
    const QString errores = QStringLiteral("- No se encontró 'x'.\r\n");
    // The answer is set before the call because the question is asked inside it. Declining returns
    // mrCancel, not mrNo, and is logged with a text of its own.
    prompts_->answer(Prompts::mrNo);
    QCOMPARE(MuestraErrores(errores, QStringLiteral("¿Desea verlos?"), QStringLiteral("Ver errores..."), false,
                            QStringLiteral("Errores:")),
             int(Prompts::mrCancel));
    prompts_->answer(Prompts::mrYes);
    MuestraErrores(errores, QStringLiteral("¿Desea verlos?"), QStringLiteral("Ver errores..."), false,
                   QStringLiteral("Errores:"));
    SetDefaultConnection(nullptr);
    // Newest first: the entry of the second call, answered with yes, comes before that of the
    // refusal.
    const auto rows =
        AbreQry(connection.get(), QStringLiteral("SELECT Accion, IDObjeto FROM ActivityLog ORDER BY ID DESC LIMIT 2"));
    QCOMPARE(rows->value(QStringLiteral("Accion")).toString(),
             QStringLiteral("Se notificó al usuario de errores: \r\n") + errores);
    rows->next();
    QCOMPARE(rows->value(QStringLiteral("Accion")).toString(),
             QStringLiteral("El usuario eligió no ver los siguientes errores: \r\n") + errores);
}

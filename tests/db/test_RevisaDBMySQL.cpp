// The schema reconciler: definition builders, the UNION check, and table passes against the private
// MariaDB server, each compared with a table created from the same definition.

#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestPrompts.h"
#include "core/NvkStrings.h"
#include "core/Settings.h"
#include "core/nvkDebugUtils.h"
#include "db/NvkDBUtils.h"
#include "db/RevisaDBMySQL.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "reports/EstructuraBDOndara.h"

#include <QFile>
#include <QTcpServer>
#include <QtTest>

namespace {

// The tables under test live here, and the reconciler has to change them. The reference database
// receives the same definition from nothing, so that its tables show the expected result.
const QString kDatabase = QStringLiteral("fidelos_schema");
const QString kReferenceDatabase = QStringLiteral("fidelos_schema_ref");  // tables created from definitions
// liveTable, init and several queries spell this name out as a literal, so a change here has to be
// made there too.
const QString kTable = QStringLiteral("revision");
// The same collation and engine that TerminaTabla adds when a definition gives none; otherwise an
// equal table would already differ in its options.
const QString kOptions = QStringLiteral(" COLLATE='utf8_general_ci' ENGINE=MyISAM");

// IniciaTabla supplies the CREATE TABLE line, with 0 asking for no standard columns, and
// TerminaTabla settles the commas and adds whatever closing lines are missing. Callers pass just
// the lines in between.
TDBObjectDefinition tableDefinition(const QStringList &lines)
{
    TDBObjectDefinition definition;
    IniciaTabla(definition, kTable, 0);
    definition << lines;
    TerminaTabla(definition);
    return definition;
}

// The definition of one log table of the automation system (the columns of EstructuraBDOndara, its
// primary key and indexes, MyISAM, utf8_general_ci).
TDBObjectDefinition DefineTablaReportes(const QString &Tabla)
{
    TDBObjectDefinition definition;
    IniciaTabla(definition, Tabla, 0);
    const QList<EstructuraBDOndara::LogColumn> &columns = EstructuraBDOndara::LogColumns();
    for (const EstructuraBDOndara::LogColumn &column : columns)
        definition.append(QStringLiteral("%1 %2 %3,").arg(column.name, column.type, column.options));
    // The key and index lines may all end in a comma: TerminaTabla takes the last one away before
    // the closing parenthesis.
    definition.append(QStringLiteral("PRIMARY KEY  (ID),"));
    for (const EstructuraBDOndara::LogColumn &column : columns)
        if (column.indexed)
            definition.append(QStringLiteral("INDEX IDX%1(%1),").arg(column.name));
    TerminaTabla(definition);
    return definition;
}

// The column lines shared by most cases.
const QStringList kBaseLines = {
    QStringLiteral("ID int(11) NOT NULL auto_increment,"),
    QStringLiteral("PRIMARY KEY  (ID),"),
    QStringLiteral("Nombre varchar(100) NOT NULL DEFAULT 'sin nombre' COMMENT 'Nombre visible',"),
    QStringLiteral("Cantidad int(11) DEFAULT 5,"),
    QStringLiteral("Nota text,"),
    QStringLiteral("INDEX IDXNombre(Nombre),"),
};

// Builds the table directly, without the reconciler, so that a test can start from a state that
// differs from the definition in a known way.
QString liveTable(const QString &body, const QString &options = kOptions)
{
    return QStringLiteral("CREATE TABLE revision (") + body + QLatin1Char(')') + options;
}

// Statements the reconciler runs, gathered while an object of this class lives.
class StatementRecorder {
public:
    // The observer keeps a pointer to this object. That is why copying is forbidden and the
    // destructor has to unregister it: a statement reported later would be appended to a dead
    // list.
    StatementRecorder()
    {
        SetRevisaObserver([this](const QString &sql) { statements.append(sql); });
    }
    // Sets an empty observer instead of restoring an earlier one, so recorders must not be nested:
    // the end of the inner one would silence the outer one.
    ~StatementRecorder() { SetRevisaObserver({}); }
    StatementRecorder(const StatementRecorder &) = delete;
    StatementRecorder &operator=(const StatementRecorder &) = delete;
    QStringList statements;
};

}  // namespace

// The first tests check text alone: how definitions are opened, filled and closed, how foreign
// keys are read, and which UNIONs are refused. The others hand a definition to RevisaElemento
// through run() and judge it by three things: the statements caught by a StatementRecorder, the
// resulting table as told by describe(), and the boxes held by prompts_. init() removes the table
// and view of the previous case, so each one sets up its own starting state.
class TestRevisaDBMySQL : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void iniciaTablaAddsStandardColumnsOnce();
    void agregaCampoConIndice_data();
    void agregaCampoConIndice();
    void terminaTabla_data();
    void terminaTabla();
    void foreignKeyTexts_data();
    void foreignKeyTexts();
    void validaUniones_data();
    void validaUniones();
    void unionRefusedBeforeConnecting();
    void defineTablaReportesMatchesLogTable();

    void tablePass_data();
    void tablePass();
    void extraColumnKeptWithoutDropExtraColumns();
    void caseOnlyDifferencesAreEqual();
    void narrowingThatRoundsStoredValuesIsRefused_data();
    void narrowingThatRoundsStoredValuesIsRefused();
    void failedDropOfExtraColumn_data();
    void failedDropOfExtraColumn();
    void failedCreateIsSavedAndShown();
    void otherObjects_data();
    void otherObjects();
    void failedScriptIsSavedShownAndRaised();

private:
    std::unique_ptr<NvkConnection> connectTo(const QString &database) const;
    // The definition comes by value, so a test can hand over the same object twice and be sure the
    // second run starts from the same text.
    void run(TDBObjectDefinition definition, bool dropExtraColumns, const QString &database = kDatabase) const;
    QStringList describe(const QString &database, const QString &table) const;
    void exec(const QString &database, const QString &sql) const;
    QString scalar(const QString &sql) const;

    std::unique_ptr<QTemporaryDir> appDir_;
    // A plain pointer to what TestPrompts::install() returned; init() empties its record between
    // cases, and nothing here deletes it.
    TestPrompts *prompts_ = nullptr;
    TestEnvironment::MySqlServer server_;
};

std::unique_ptr<NvkConnection> TestRevisaDBMySQL::connectTo(const QString &database) const
{
    // Each call opens a new session, so nothing tied to a session, such as a variable or a
    // transaction, carries over from one helper call to the next. A null result becomes an
    // exception here because the callers use the pointer without asking.
    std::unique_ptr<NvkConnection> connection = NuevaConeccion(server_.host, database, server_.user, server_.password);
    if (!connection)
        throw EDatabaseError(QStringLiteral("No connection to ") + database);
    return connection;
}

void TestRevisaDBMySQL::run(TDBObjectDefinition definition, bool dropExtraColumns, const QString &database) const
{
    // The reconciler is given an account and not a connection: it works in its own session, apart
    // from the ones the tests use to prepare and inspect tables.
    RevisaElemento(server_.host, database, server_.user, server_.password, definition, dropExtraColumns);
}

void TestRevisaDBMySQL::exec(const QString &database, const QString &sql) const
{
    std::unique_ptr<NvkConnection> connection = connectTo(database);
    EjecutaSQL(connection.get(), sql);
}

QString TestRevisaDBMySQL::scalar(const QString &sql) const
{
    std::unique_ptr<NvkConnection> connection = connectTo(kDatabase);
    // Declared after the connection and therefore destroyed before it, as the query depends on it.
    std::unique_ptr<TNVKZQuery> query = AbreQry(connection.get(), sql);
    // The marker keeps a query without rows apart from one whose first value is an empty string.
    return query->isEmpty() ? QStringLiteral("<none>") : query->fieldValue(0).toString();
}

// Everything the reconciler keeps in step, in a form two tables can be compared by: columns (in any
// order), indexes (names in any case), engine and foreign keys (without their names).
QStringList TestRevisaDBMySQL::describe(const QString &database, const QString &table) const
{
    std::unique_ptr<NvkConnection> connection = connectTo(database);
    QStringList items;
    // A column without a default and one whose default is the empty string would look alike as
    // plain text; the marker keeps them different.
    const auto text = [](const TNVKZQuery &q, const char *field) {
        const QVariant value = q.value(QLatin1String(field));
        return value.isNull() ? QStringLiteral("<null>") : value.toString();
    };
    std::unique_ptr<TNVKZQuery> query =
        AbreQry(connection.get(), QStringLiteral("SHOW FULL COLUMNS FROM ") + IdentificadorMySQL(table));
    // Column names are put in capitals because MySQL compares them without regard to case; the
    // type, default and comment keep their case.
    for (query->first(); !query->eof(); query->next())
        items << QStringLiteral("column %1 %2 %3 null=%4 key=%5 default=%6 extra=%7 comment=%8")
                     .arg(text(*query, "Field").toUpper(), text(*query, "Type"), text(*query, "Collation"),
                          text(*query, "Null"), text(*query, "Key"), text(*query, "Default"), text(*query, "Extra"),
                          text(*query, "Comment"));
    query = AbreQry(connection.get(), QStringLiteral("SHOW INDEX FROM ") + IdentificadorMySQL(table));
    // The server returns one row per indexed column, so an index over Nombre and Cantidad gives
    // two items, numbered 1 and 2. The figure after unique= is the server's Non_unique column: 0
    // means unique.
    for (query->first(); !query->eof(); query->next())
        items << QStringLiteral("index %1 %2 %3 unique=%4 %5")
                     .arg(text(*query, "Key_name").toUpper(), text(*query, "Seq_in_index"),
                          text(*query, "Column_name").toUpper(), text(*query, "Non_unique"),
                          text(*query, "Index_type"));
    query = AbreQry(connection.get(),
                    QStringLiteral("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME = ")
                        + CadenaMySQL(table));
    items << QStringLiteral("engine ") + text(*query, "ENGINE");
    // KEY_COLUMN_USAGE lists primary and unique keys as well. The join with
    // REFERENTIAL_CONSTRAINTS leaves just the foreign keys and supplies their rules. Names are
    // left out because a key added again by the reconciler gets one from the server.
    query =
        AbreQry(connection.get(),
                QStringLiteral("SELECT k.COLUMN_NAME, k.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, "
                               "r.UPDATE_RULE, r.DELETE_RULE FROM information_schema.KEY_COLUMN_USAGE k "
                               "JOIN information_schema.REFERENTIAL_CONSTRAINTS r "
                               "ON r.CONSTRAINT_SCHEMA = k.CONSTRAINT_SCHEMA AND r.CONSTRAINT_NAME = k.CONSTRAINT_NAME "
                               "WHERE k.TABLE_SCHEMA = DATABASE() AND k.TABLE_NAME = ")
                    + CadenaMySQL(table));
    for (query->first(); !query->eof(); query->next())
        items << QStringLiteral("foreign key %1 -> %2(%3) update=%4 delete=%5")
                     .arg(text(*query, "COLUMN_NAME"), text(*query, "REFERENCED_TABLE_NAME"),
                          text(*query, "REFERENCED_COLUMN_NAME"), text(*query, "UPDATE_RULE"),
                          text(*query, "DELETE_RULE"));
    // Sorting is what makes the comparison blind to column order: a column added at the end
    // matches one that was created in the middle.
    items.sort();
    return items;
}

void TestRevisaDBMySQL::initTestCase()
{
    // Comes first so that a box raised during the setup would already go to the recorder.
    prompts_ = TestPrompts::install();
    appDir_ = TestEnvironment::useTemporaryAppDir();
    server_ = TestEnvironment::mysqlServer();
    if (!server_.available())
        return;  // the tests that need the server fail on their own
    // Neither NuevaConeccion nor RevisaElemento is handed a port, so the settings have to be
    // written before the first connection.
    TestEnvironment::writeMySqlSettings(server_);
    // Connects to the server's own mysql schema, since the two test databases may not exist yet
    // and are about to be dropped.
    std::unique_ptr<NvkConnection> admin = connectTo(QStringLiteral("mysql"));
    for (const QString &database : {kDatabase, kReferenceDatabase}) {
        // Clears what an interrupted earlier run may have left, so that CreaBaseDatos starts from
        // nothing.
        EjecutaSQL(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + IdentificadorMySQL(database));
        QString errors;
        QVERIFY2(CreaBaseDatos(admin.get(), database, errors), qPrintable(errors));
        // The parent of the foreign key cases. InnoDB requires the referenced table to be InnoDB
        // too and the referenced column to be indexed, and both databases need a copy because each
        // one holds a child table.
        exec(database, QStringLiteral("CREATE TABLE padre (ID int(11) NOT NULL, PRIMARY KEY (ID)) ENGINE=InnoDB"));
    }
}

// QtTest calls this before each data row too, so every row of tablePass begins with no table in
// either database.
void TestRevisaDBMySQL::init()
{
    prompts_->clear();
    // failedDropOfExtraColumn switches debug mode on; the reset here keeps other cases from
    // inheriting it if that test ends early.
    SetDebugMode(false);
    if (!server_.available())
        return;
    for (const QString &database : {kDatabase, kReferenceDatabase}) {
        // Dropping the table takes its indexes, rows and triggers along. Stored functions and
        // procedures are not tied to it, so otherObjects removes those itself.
        exec(database, QStringLiteral("DROP TABLE IF EXISTS revision"));
        exec(database, QStringLiteral("DROP VIEW IF EXISTS v_revision"));
    }
}

void TestRevisaDBMySQL::cleanupTestCase()
{
    SetRevisaObserver({});
    if (!server_.available())
        return;
    std::unique_ptr<NvkConnection> admin = connectTo(QStringLiteral("mysql"));
    for (const QString &database : {kDatabase, kReferenceDatabase})
        EjecutaSQL(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + IdentificadorMySQL(database));
}

void TestRevisaDBMySQL::iniciaTablaAddsStandardColumnsOnce()
{
    TDBObjectDefinition definition;
    // The fields and the old line are filled with wrong values on purpose: IniciaTabla has to
    // start over, not add to what it finds. The checks at the end expect the type, name, delimiter
    // and table name to be replaced or emptied.
    definition.ObjectType = otVista;
    definition.Delimiter = QStringLiteral("$$");
    definition.TableName = QStringLiteral("otra");
    definition << QStringLiteral("vieja");
    IniciaTabla(definition, QStringLiteral("ActivityLog"), scID | scPrimaryKey | scTS | scBorrado | scExtra);
    AgregaCamposEstandar(definition, scID | scTS);  // already there: nothing added
    definition.append(QStringLiteral("  extra blob null,"));
    AgregaCamposEstandar(definition, scExtra);  // equal without regard to case and blanks
    // The standard columns appear once, in this fixed order, although ID and TS were asked for
    // twice and Extra twice. The last line is the one appended by hand, left exactly as written.
    const QStringList expected = {
        QStringLiteral("CREATE TABLE `ActivityLog` ("),
        QStringLiteral("ID int(11) NOT NULL auto_increment,"),
        QStringLiteral("PRIMARY KEY  (ID),"),
        QStringLiteral("TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP,"),
        QStringLiteral("Borrado TINYINT(1) UNSIGNED DEFAULT 0,"),
        QStringLiteral("Extra BLOB NULL,"),
        QStringLiteral("  extra blob null,"),
    };
    QCOMPARE(QStringList(definition), expected);
    QCOMPARE(definition.ObjectType, quint8(otTabla));
    QCOMPARE(definition.Name, QStringLiteral("ActivityLog"));
    QCOMPARE(definition.Delimiter, QStringLiteral("|"));
    QCOMPARE(definition.TableName, QString());
}

// The kind selects the index: 0 plain, 1 unique, 2 fulltext, 3 spatial. The added column holds the
// two lines expected after the CREATE TABLE line.
void TestRevisaDBMySQL::agregaCampoConIndice_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("added");

    QTest::newRow("plain") << QStringLiteral("  Fecha datetime ") << 0
                           << QStringList{QStringLiteral("Fecha datetime,"), QStringLiteral("INDEX IDXFecha(Fecha),")};
    QTest::newRow("unique, comma kept") << QStringLiteral("Clave varchar(30),") << 1
                                        << QStringList{QStringLiteral("Clave varchar(30),"),
                                                       QStringLiteral("UNIQUE INDEX IDXClave(Clave),")};
    // The backquotes stay in the column line but not in the index name: IDX`Titulo` would break
    // the statement.
    QTest::newRow("fulltext, backquoted")
        << QStringLiteral("`Titulo` varchar(200)") << 2
        << QStringList{QStringLiteral("`Titulo` varchar(200),"), QStringLiteral("FULLTEXT INDEX IDXTitulo(Titulo),")};
    QTest::newRow("spatial") << QStringLiteral("Lugar point NOT NULL") << 3
                             << QStringList{QStringLiteral("Lugar point NOT NULL,"),
                                            QStringLiteral("SPATIAL INDEX IDXLugar(Lugar),")};
}

void TestRevisaDBMySQL::agregaCampoConIndice()
{
    QFETCH(QString, line);
    QFETCH(int, kind);
    QFETCH(QStringList, added);
    TDBObjectDefinition definition;
    IniciaTabla(definition, kTable, 0);
    QCOMPARE(AgregaCampoConIndice(definition, line, kind), 2);
    // Skips the CREATE TABLE line that IniciaTabla wrote at position 0.
    QCOMPARE(definition.mid(1), added);

    // A single word has no type after the name, so it is refused with -1. The size stays at 3, the
    // opening line plus the two added before, which shows that no half of the pair was left
    // behind.
    QCOMPARE(AgregaCampoConIndice(definition, QStringLiteral("  SinTipo "), kind), -1);
    QCOMPARE(definition.size(), 3);
}

void TestRevisaDBMySQL::terminaTabla_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("expected");

    // Lines may come without commas and with blanks at the end. Every line but the last gets its
    // comma, the blanks go, and the parenthesis, collation and engine are filled in.
    QTest::newRow("no commas, no closing line")
        << QStringList{QStringLiteral("CREATE TABLE t ("), QStringLiteral("A int"), QStringLiteral("B varchar(10)  ")}
        << QStringList{QStringLiteral("CREATE TABLE t ("),
                       QStringLiteral("A int,"),
                       QStringLiteral("B varchar(10)"),
                       QStringLiteral(")"),
                       QStringLiteral("COLLATE='utf8_general_ci'"),
                       QStringLiteral("ENGINE=MyISAM;")};
    // What the definition already states is kept, here another collation and InnoDB. The one
    // correction is the comma after PRIMARY KEY (A), which would be a syntax error before the
    // parenthesis.
    QTest::newRow("closed, with options") << QStringList{QStringLiteral("CREATE TABLE t ("),
                                                         QStringLiteral("A int,"),
                                                         QStringLiteral("PRIMARY KEY (A),"),
                                                         QStringLiteral(")"),
                                                         QStringLiteral("COLLATE='latin1_swedish_ci'"),
                                                         QStringLiteral("ENGINE=InnoDB;")}
                                          << QStringList{QStringLiteral("CREATE TABLE t ("),
                                                         QStringLiteral("A int,"),
                                                         QStringLiteral("PRIMARY KEY (A)"),
                                                         QStringLiteral(")"),
                                                         QStringLiteral("COLLATE='latin1_swedish_ci'"),
                                                         QStringLiteral("ENGINE=InnoDB;")};
    // With an engine but no closing line, the parenthesis and the default collation must go in
    // before the engine; appended at the end they would come after the semicolon.
    QTest::newRow("engine given, no closing line")
        << QStringList{QStringLiteral("CREATE TABLE t ("), QStringLiteral("A int,"), QStringLiteral("ENGINE=InnoDB;")}
        << QStringList{QStringLiteral("CREATE TABLE t ("), QStringLiteral("A int"), QStringLiteral(")"),
                       QStringLiteral("COLLATE='utf8_general_ci'"), QStringLiteral("ENGINE=InnoDB;")};
}

void TestRevisaDBMySQL::terminaTabla()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, expected);
    TDBObjectDefinition definition;
    definition << lines;
    TerminaTabla(definition);
    QCOMPARE(QStringList(definition), expected);
}

void TestRevisaDBMySQL::foreignKeyTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");  // name, columns, table, referenced columns, on delete, on update

    // The actions are written in small letters and come back in capitals, in the form the server
    // reports them, so that the two sides can be compared.
    QTest::newRow("definition line") << QStringLiteral(
        "CONSTRAINT fk_a FOREIGN KEY (PadreID) REFERENCES padre(ID) on delete set null on update cascade")
                                     << QStringList{QStringLiteral("fk_a"),     QStringLiteral("PadreID"),
                                                    QStringLiteral("padre"),    QStringLiteral("ID"),
                                                    QStringLiteral("SET NULL"), QStringLiteral("CASCADE")};
    // Backquotes are dropped and the column list is joined with a comma and one blank. A missing
    // ON UPDATE gives an empty string and not a default action.
    QTest::newRow("live clause") << QStringLiteral(
        "CONSTRAINT `revision_ibfk_1` FOREIGN KEY (`A`, `B`) REFERENCES `padre` (`X`, `Y`) ON DELETE NO ACTION")
                                 << QStringList{QStringLiteral("revision_ibfk_1"), QStringLiteral("A, B"),
                                                QStringLiteral("padre"),           QStringLiteral("X, Y"),
                                                QStringLiteral("NO ACTION"),       QString()};
}

void TestRevisaDBMySQL::foreignKeyTexts()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    const TForeignKey key = LeeLlaveForanea(text);
    QCOMPARE(
        (QStringList{key.Name, key.Columns, key.ReferencedTable, key.ReferencedColumns, key.OnDelete, key.OnUpdate}),
        parts);

    // The name and the case and outer blanks of the table must not count as a difference, or keys
    // named by the server would be remade on every pass. The delete action does count: in the
    // second row RESTRICT differs from NO ACTION, although InnoDB treats the two alike.
    TForeignKey other = key;
    other.Name = QStringLiteral("otro");
    other.ReferencedTable = key.ReferencedTable.toUpper() + QLatin1Char(' ');
    QVERIFY(LlavesIguales(key, other));
    other.OnDelete = QStringLiteral("RESTRICT");
    QVERIFY(!LlavesIguales(key, other));
}

void TestRevisaDBMySQL::validaUniones_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");

    QTest::newRow("no union") << QStringLiteral("create view v as select a from t") << false;
    QTest::newRow("union all") << QStringLiteral("create view v as select a from t union all select b from u") << false;
    // The words sit on separate lines, and the test splits the text at each line end, so the check
    // has to work across the lines of a definition.
    QTest::newRow("union distinct") << QStringLiteral("select a from t\nunion distinct\nselect b from u") << false;
    QTest::newRow("bare union") << QStringLiteral("create view v as select a from t union select b from u") << true;
    // The first UNION is fine and the second is not: each one has to be checked, and an opening
    // parenthesis is no substitute for all or distinct.
    QTest::newRow("second union bare") << QStringLiteral(
        "select a from t union all select b from u union (select c from w)")
                                       << true;
    // The letters of union end the word reunion; only the whole word may count.
    QTest::newRow("union inside a word") << QStringLiteral("select reunion from t") << false;
    // Words are runs of small letters: a statement written in capitals is not read.
    QTest::newRow("capitals") << QStringLiteral("SELECT A FROM T UNION SELECT B FROM U") << false;
}

void TestRevisaDBMySQL::validaUniones()
{
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    TDBObjectDefinition definition;
    definition.ObjectType = otVista;
    definition << sql.split(QLatin1Char('\n'));
    if (!refused) {
        // An accepted definition simply returns. There is nothing to compare, as an exception
        // would escape and fail the test.
        ValidaUniones(definition);
        return;
    }
    try {
        ValidaUniones(definition);
        QFAIL("the definition was accepted");
    } catch (const EAssertionFailed &error) {
        QCOMPARE(error.message(), QStringLiteral("UNION sin validar en definición SQL: ") + definition.Text());
    }
}

void TestRevisaDBMySQL::unionRefusedBeforeConnecting()
{
    // A listener that would see any connection attempt of the reconciler.
    QTcpServer listener;
    // Port 0 lets the system pick a free one, which is then written to the settings in place of
    // the real server's port.
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    const int savedPort = Settings::mysqlPort();
    Settings::setMySqlAccount(Settings::mysqlUser(), Settings::mysqlPassword(), listener.serverPort());
    TDBObjectDefinition definition;
    definition.ObjectType = otVista;
    definition.Name = QStringLiteral("v_revision");
    definition << QStringLiteral("create view v_revision as select 1 as a union select 2");
    // The outcome is kept in a flag and checked later because QVERIFY leaves the method when it
    // fails, and the saved port has to be restored before that.
    bool refused = false;
    try {
        RevisaElemento(QStringLiteral("127.0.0.1"), kDatabase, QStringLiteral("nadie"), QString(), definition, false);
    } catch (const EAssertionFailed &error) {
        refused = error.message().startsWith(QStringLiteral("UNION sin validar en definición SQL: "));
    }
    Settings::setMySqlAccount(Settings::mysqlUser(), Settings::mysqlPassword(), savedPort);
    QVERIFY(refused);
    // A wait of 0 just asks whether a connection is already pending. None may be: the definition
    // must be refused before any contact with the server.
    QVERIFY(!listener.waitForNewConnection(0));
}

void TestRevisaDBMySQL::defineTablaReportesMatchesLogTable()
{
    REQUIRE_MYSQL(server);
    // A log table made the way the automation system makes it needs nothing from its definition.
    exec(kDatabase, QStringLiteral("DROP TABLE IF EXISTS R05"));
    exec(kDatabase, EstructuraBDOndara::CreateLogTableSQL(QStringLiteral("R05")));
    StatementRecorder recorder;
    // Extra columns may be dropped in this run, so a column of the log table that the definition
    // lacks would show up as a statement in the recorder. The empty list thus proves the two agree
    // in both directions.
    run(DefineTablaReportes(QStringLiteral("R05")), true);
    QCOMPARE(recorder.statements, QStringList());

    // And the definition alone creates the same table.
    exec(kReferenceDatabase, QStringLiteral("DROP TABLE IF EXISTS R05"));
    run(DefineTablaReportes(QStringLiteral("R05")), true, kReferenceDatabase);
    // The first table comes from CreateLogTableSQL and the second from the definition alone, so
    // equality here links the two sources independently of the reconciler's own comparison.
    QCOMPARE(describe(kDatabase, QStringLiteral("R05")), describe(kReferenceDatabase, QStringLiteral("R05")));
    // init() drops just revision and v_revision, so R05 has to be removed here.
    exec(kDatabase, QStringLiteral("DROP TABLE R05"));
    exec(kReferenceDatabase, QStringLiteral("DROP TABLE R05"));
}

void TestRevisaDBMySQL::tablePass_data()
{
    QTest::addColumn<QString>("live");       // statement that makes the live table, empty for none
    QTest::addColumn<QStringList>("lines");  // column and key lines of the definition
    QTest::addColumn<bool>("dropExtraColumns");
    QTest::addColumn<QStringList>("firstPass");  // texts the statements of the first pass hold, in order
    QTest::addColumn<int>("secondPass");         // statements of a second pass

    // The live form of kBaseLines, written as a plain column list. The two must be changed
    // together: the row "equal table untouched" expects no statement at all between them.
    const QString base = QStringLiteral(
        "ID int(11) NOT NULL AUTO_INCREMENT, Nombre varchar(100) NOT NULL DEFAULT 'sin nombre' COMMENT 'Nombre "
        "visible', "
        "Cantidad int(11) DEFAULT 5, Nota text, PRIMARY KEY (ID), KEY IDXNombre (Nombre)");
    // Most rows take a fresh copy of base and replace one piece of it. The searched text must
    // match base exactly, because replace() does nothing when it finds no match and the case would
    // then start from an equal table.
    QString changed;

    QTest::newRow("missing table created")
        << QString() << kBaseLines << true << QStringList{QStringLiteral("CREATE TABLE `revision` (")} << 0;
    QTest::newRow("equal table untouched") << liveTable(base) << kBaseLines << true << QStringList() << 0;

    changed = base;
    changed.replace(QStringLiteral(" Nota text,"), QString());
    QTest::newRow("missing column") << liveTable(changed) << kBaseLines << true
                                    << QStringList{QStringLiteral("ALTER TABLE `revision`\r\nADD COLUMN Nota text")}
                                    << 0;

    changed = base;
    // The default is quoted because the live column is text. The type is the point of the case,
    // and the statement has to restore the whole column, default included.
    changed.replace(QStringLiteral("Cantidad int(11) DEFAULT 5"), QStringLiteral("Cantidad varchar(10) DEFAULT '5'"));
    QTest::newRow("changed type")
        << liveTable(changed) << kBaseLines << true
        << QStringList{QStringLiteral("ALTER TABLE `revision`\r\nCHANGE COLUMN `Cantidad` Cantidad int(11) DEFAULT 5")}
        << 0;

    changed = base;
    changed.replace(QStringLiteral("DEFAULT 5"), QStringLiteral("DEFAULT 7"));
    QTest::newRow("changed default") << liveTable(changed) << kBaseLines << true
                                     << QStringList{QStringLiteral("CHANGE COLUMN `Cantidad`")} << 0;

    changed = base;
    changed.replace(QStringLiteral("'Nombre visible'"), QStringLiteral("'Otro texto'"));
    QTest::newRow("changed comment") << liveTable(changed) << kBaseLines << true
                                     << QStringList{QStringLiteral(
                                            "CHANGE COLUMN `Nombre` Nombre varchar(100) NOT NULL DEFAULT 'sin nombre' "
                                            "COMMENT 'Nombre visible'")}
                                     << 0;

    changed = base;
    changed.replace(QStringLiteral("Nombre varchar(100) NOT NULL"), QStringLiteral("Nombre varchar(100) NULL"));
    QTest::newRow("changed nullability") << liveTable(changed) << kBaseLines << true
                                         << QStringList{QStringLiteral("CHANGE COLUMN `Nombre`")} << 0;

    // One statement per column, in the order of the live table and with the names in capitals, as
    // the texts show.
    QTest::newRow("extra column dropped")
        << liveTable(base + QStringLiteral(", Sobra int(11), Otra varchar(5)")) << kBaseLines << true
        << QStringList{QStringLiteral("ALTER TABLE `revision` DROP COLUMN `SOBRA`"),
                       QStringLiteral("ALTER TABLE `revision` DROP COLUMN `OTRA`")}
        << 0;

    changed = base;
    changed.replace(QStringLiteral("PRIMARY KEY (ID)"), QStringLiteral("PRIMARY KEY (ID, Cantidad)"));
    // Columns of a primary key are NOT NULL in MySQL. Writing that both here and in the definition
    // leaves the key as the one difference; otherwise a CHANGE COLUMN for Cantidad would be needed
    // as well.
    changed.replace(QStringLiteral("Cantidad int(11) DEFAULT 5"),
                    QStringLiteral("Cantidad int(11) NOT NULL DEFAULT 5"));
    QStringList lines = kBaseLines;
    // Index 3 is the Cantidad line of kBaseLines; inserting a line above it there would move it.
    lines[3] = QStringLiteral("Cantidad int(11) NOT NULL DEFAULT 5,");
    QTest::newRow("changed primary key") << liveTable(changed) << lines << true
                                         << QStringList{QStringLiteral(
                                                "ALTER TABLE `revision` DROP PRIMARY KEY, ADD PRIMARY KEY(ID)")}
                                         << 0;

    changed = base;
    changed.replace(QStringLiteral(", KEY IDXNombre (Nombre)"), QString());
    QTest::newRow("missing index") << liveTable(changed) << kBaseLines << true
                                   << QStringList{QStringLiteral("CREATE INDEX `IDXNOMBRE` ON `revision` (NOMBRE)")}
                                   << 0;

    changed = base;
    changed.replace(QStringLiteral("KEY IDXNombre (Nombre)"), QStringLiteral("KEY IDXNombre (Cantidad)"));
    // The name matches but the column does not. An index cannot be redirected to another column,
    // so it has to be dropped before one with the same name is created.
    QTest::newRow("index on another column")
        << liveTable(changed) << kBaseLines << true
        << QStringList{QStringLiteral("ALTER TABLE `revision` DROP INDEX `IDXNOMBRE`"),
                       QStringLiteral("CREATE INDEX `IDXNOMBRE` ON `revision` (NOMBRE)")}
        << 0;

    // MySQL demands that an auto-increment column be a key. Adding the column and the primary key
    // in two statements would fail at the first, so both go in one ALTER TABLE.
    QTest::newRow("new auto-increment column first, with the primary key")
        << liveTable(QStringLiteral("Nombre varchar(100) NOT NULL DEFAULT 'sin nombre' COMMENT 'Nombre visible', "
                                    "Cantidad int(11) DEFAULT 5, Nota text, KEY IDXNombre (Nombre)"))
        << kBaseLines << true
        << QStringList{QStringLiteral(
               "ALTER TABLE `revision`\r\nADD COLUMN ID int(11) NOT NULL auto_increment\r\n FIRST\r\n"
               ",ADD PRIMARY KEY  (`ID`)")}
        << 0;

    QTest::newRow("engine") << liveTable(base, QStringLiteral(" COLLATE='utf8_general_ci' ENGINE=InnoDB")) << kBaseLines
                            << true << QStringList{QStringLiteral("ALTER TABLE `revision` ENGINE=MYISAM")} << 0;

    // These lines bring their own closing part because TerminaTabla would otherwise fill in
    // MyISAM, which does not enforce foreign keys.
    const QStringList childLines = {
        QStringLiteral("ID int(11) NOT NULL auto_increment,"),
        QStringLiteral("PRIMARY KEY  (ID),"),
        QStringLiteral("PadreID int(11),"),
        QStringLiteral("CONSTRAINT fk_revision_padre FOREIGN KEY (PadreID) REFERENCES padre (ID) ON DELETE CASCADE,"),
        QStringLiteral(")"),
        QStringLiteral("COLLATE='utf8_general_ci'"),
        QStringLiteral("ENGINE=InnoDB;"),
    };
    // The server cannot alter a foreign key's action in place, hence a drop and an add. The live
    // table also has the index fk_revision_padre, the name InnoDB gives the index it makes for
    // that constraint in the reference table; without it the two descriptions would differ.
    QTest::newRow("foreign key with another ON DELETE")
        << liveTable(QStringLiteral("ID int(11) NOT NULL AUTO_INCREMENT, PadreID int(11), PRIMARY KEY (ID), "
                                    "KEY fk_revision_padre (PadreID), CONSTRAINT fk_revision_padre FOREIGN KEY "
                                    "(PadreID) REFERENCES padre (ID) "
                                    "ON DELETE SET NULL"),
                     QStringLiteral(" COLLATE='utf8_general_ci' ENGINE=InnoDB"))
        << childLines << true
        << QStringList{QStringLiteral("ALTER TABLE `revision` DROP FOREIGN KEY `fk_revision_padre`"),
                       QStringLiteral("ALTER TABLE `revision` ADD FOREIGN KEY (PadreID) REFERENCES padre (ID) "
                                      "ON DELETE CASCADE")}
        << 0;
    QTest::newRow("missing foreign key")
        << liveTable(QStringLiteral("ID int(11) NOT NULL AUTO_INCREMENT, PadreID int(11), PRIMARY KEY (ID), "
                                    "KEY fk_revision_padre (PadreID)"),
                     QStringLiteral(" COLLATE='utf8_general_ci' ENGINE=InnoDB"))
        << childLines << true
        << QStringList{QStringLiteral("ADD FOREIGN KEY (PadreID) REFERENCES padre (ID) ON DELETE CASCADE")} << 0;

    // Only the first column of a live index is compared, so an index over two columns is made again on
    // every pass.
    lines = kBaseLines;
    lines << QStringLiteral("INDEX IDXNombreCantidad(Nombre,Cantidad),");
    QTest::newRow("index over two columns rebuilt on every pass")
        << liveTable(base) << lines << true
        << QStringList{QStringLiteral("CREATE INDEX `IDXNOMBRECANTIDAD` ON `revision` (NOMBRE,CANTIDAD)")} << 2;
}

// Each case runs the reconciler three times: on the reference database to create the expected
// table, on the live one to correct it, and on the live one again to see whether it has settled.
void TestRevisaDBMySQL::tablePass()
{
    QFETCH(QString, live);
    QFETCH(QStringList, lines);
    QFETCH(bool, dropExtraColumns);
    QFETCH(QStringList, firstPass);
    QFETCH(int, secondPass);
    REQUIRE_MYSQL(server);

    if (!live.isEmpty())
        exec(kDatabase, live);
    // Run before the recorder exists, so the statement that creates the reference table is not
    // counted.
    run(tableDefinition(lines), dropExtraColumns, kReferenceDatabase);

    StatementRecorder recorder;
    run(tableDefinition(lines), dropExtraColumns);
    // Looks for the expected texts in order but lets other statements stand between them. Each
    // search starts after the previous match, so one statement cannot satisfy two expectations:
    // for the two dropped columns, SOBRA is found first and OTRA must come in a later statement.
    qsizetype from = 0;
    for (const QString &expected : std::as_const(firstPass)) {
        while (from < recorder.statements.size() && !recorder.statements[from].contains(expected))
            ++from;
        QVERIFY2(
            from < recorder.statements.size(),
            qPrintable(
                QStringLiteral("missing \"%1\" in:\n%2").arg(expected, recorder.statements.join(QLatin1Char('\n')))));
        ++from;
    }
    // With nothing expected the loop above has nothing to check, so the case of an untouched table
    // needs this stricter test.
    if (firstPass.isEmpty())
        QCOMPARE(recorder.statements, QStringList());
    // The right statements are not enough: the live table must end up with the same columns,
    // indexes, engine and foreign keys as one created from the definition.
    QCOMPARE(describe(kDatabase, kTable), describe(kReferenceDatabase, kTable));

    recorder.statements.clear();
    run(tableDefinition(lines), dropExtraColumns);
    // A reconciler that has done its work finds nothing to do the next time; the rows give 0 for
    // that, and 2 for the two-column index.
    QVERIFY2(recorder.statements.size() == secondPass, qPrintable(recorder.statements.join(QLatin1Char('\n'))));
    QCOMPARE(describe(kDatabase, kTable), describe(kReferenceDatabase, kTable));
    QCOMPARE(prompts_->shown.size(), 0);
}

void TestRevisaDBMySQL::extraColumnKeptWithoutDropExtraColumns()
{
    REQUIRE_MYSQL(server);
    exec(kDatabase, liveTable(QStringLiteral("ID int(11) NOT NULL AUTO_INCREMENT, Nombre varchar(100) NOT NULL DEFAULT "
                                             "'sin nombre' COMMENT 'Nombre visible', Cantidad int(11) DEFAULT 5, "
                                             "Nota text, Sobra int(11), PRIMARY KEY (ID), KEY IDXNombre (Nombre)")));
    StatementRecorder recorder;
    run(tableDefinition(kBaseLines), false);
    // The extra column is the one difference, so with dropping turned off no statement may run;
    // the query below confirms that Sobra is still there.
    QCOMPARE(recorder.statements, QStringList());
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME = 'revision' AND COLUMN_NAME = 'Sobra'")),
             QStringLiteral("1"));
}

void TestRevisaDBMySQL::narrowingThatRoundsStoredValuesIsRefused_data()
{
    // Strict mode lets these through by rounding: a stored value that the new type would round makes
    // the change refused; one that it keeps lets the change run.
    QTest::addColumn<QString>("liveType");
    QTest::addColumn<QString>("newType");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // 1.234 would become 1.23 with two decimal places, so the change is refused. The next row
    // stores 1.230, which equals 1.23, and the same change goes through.
    QTest::newRow("decimal places, rounded") << "decimal(10,3)"
                                             << "decimal(10,2)"
                                             << "1.234" << true;
    QTest::newRow("decimal places, kept") << "decimal(10,3)"
                                          << "decimal(10,2)"
                                          << "1.230" << false;
    QTest::newRow("fractions of a second, rounded") << "datetime(3)"
                                                    << "datetime"
                                                    << "2024-05-15 10:03:25.500" << true;
    QTest::newRow("fractions of a second, kept") << "datetime(3)"
                                                 << "datetime"
                                                 << "2024-05-15 10:03:25.000" << false;
    // A double and a float hold different nearest values for 0.1, so the stored number would
    // change. 0.5 is a power of two and exact in both, which is why the next row is allowed.
    QTest::newRow("double to float, rounded") << "double"
                                              << "float"
                                              << "0.1" << true;
    QTest::newRow("double to float, kept") << "double"
                                           << "float"
                                           << "0.5" << false;
    // Two of the six digits would remain: .123456 becomes .12.
    QTest::newRow("time fractions, rounded") << "time(6)"
                                             << "time(2)"
                                             << "10:03:25.123456" << true;
}

void TestRevisaDBMySQL::narrowingThatRoundsStoredValuesIsRefused()
{
    REQUIRE_MYSQL(server);
    QFETCH(QString, liveType);
    QFETCH(QString, newType);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    exec(kDatabase,
         liveTable(QStringLiteral("ID int(11) NOT NULL AUTO_INCREMENT, Valor %1, PRIMARY KEY (ID)").arg(liveType)));
    exec(kDatabase, QStringLiteral("INSERT INTO revision (Valor) VALUES ('%1')").arg(value));
    // Compared as text with the value after the attempt, so a change in any stored digit would
    // show.
    const QString before = scalar(QStringLiteral("SELECT CAST(Valor AS CHAR) FROM revision"));
    // Stays empty when the run succeeds, which is how the accepted rows tell that no database
    // error was raised.
    QString error;
    try {
        run(tableDefinition({QStringLiteral("ID int(11) NOT NULL auto_increment,"),
                             QStringLiteral("PRIMARY KEY  (ID),"), QStringLiteral("Valor %1,").arg(newType)}),
            false);
    } catch (const EDatabaseError &e) {
        error = e.message();
    }
    const QString liveNow =
        scalar(QStringLiteral("SELECT COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
                              "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'revision' AND "
                              "COLUMN_NAME = 'Valor'"));
    if (refused) {
        // The 1 in the message is the number of rows that would change, here the single row
        // inserted above.
        QCOMPARE(error, QStringLiteral("No se cambió el campo Valor de la tabla `revision` a %1: cambiaría 1 "
                                       "valores guardados.")
                            .arg(newType));
        // A refusal has to come before the ALTER TABLE: both the type and the stored value must be
        // as they were.
        QCOMPARE(liveNow, liveType);
        QCOMPARE(scalar(QStringLiteral("SELECT CAST(Valor AS CHAR) FROM revision")), before);
    } else {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(liveNow, newType);
    }
}

void TestRevisaDBMySQL::caseOnlyDifferencesAreEqual()
{
    REQUIRE_MYSQL(server);
    // The default and the comment differ from the definition in their letters' case alone, and the
    // reconciler does not take that for a change.
    exec(kDatabase, liveTable(QStringLiteral("ID int(11) NOT NULL AUTO_INCREMENT, Nombre varchar(100) NOT NULL DEFAULT "
                                             "'SIN NOMBRE' COMMENT 'NOMBRE VISIBLE', Cantidad int(11) DEFAULT 5, "
                                             "Nota text, PRIMARY KEY (ID), KEY IDXNombre (Nombre)")));
    QStringList lines = kBaseLines;
    lines[3] = QStringLiteral("Cantidad INTEGER DEFAULT 5,");  // a bare INTEGER reads as INT(11)
    StatementRecorder recorder;
    run(tableDefinition(lines), true);
    QCOMPARE(recorder.statements, QStringList());

    // integer(11) is not translated: that column is changed on every pass.
    lines[3] = QStringLiteral("Cantidad integer(11) DEFAULT 5,");
    // Two rounds show that the first ALTER does not settle it: the server stores int(11), which
    // again fails to match integer(11), so the same statement returns.
    for (int pass = 0; pass < 2; ++pass) {
        recorder.statements.clear();
        run(tableDefinition(lines), true);
        QCOMPARE(recorder.statements,
                 QStringList{QStringLiteral(
                     "ALTER TABLE `revision`\r\nCHANGE COLUMN `Cantidad` Cantidad integer(11) DEFAULT 5")});
    }
}

void TestRevisaDBMySQL::failedDropOfExtraColumn_data()
{
    QTest::addColumn<bool>("debug");
    QTest::newRow("debug mode: told") << true;
    QTest::newRow("normal run: silent") << false;
}

void TestRevisaDBMySQL::failedDropOfExtraColumn()
{
    QFETCH(bool, debug);
    REQUIRE_MYSQL(server);
    // Base cannot go while the generated column Doble uses it.
    exec(kDatabase, liveTable(QStringLiteral("A int(11), Base int(11), Doble int(11) AS (Base * 2) VIRTUAL")));
    // Debug mode is on for the run alone and off again before the checks, since a failing check
    // leaves the method at once.
    SetDebugMode(debug);
    // Base is missing from the definition while Doble still computes from it, so the reconciler
    // tries to drop Base and the server refuses. That failure must not escape as an exception.
    run(tableDefinition({QStringLiteral("A int(11),"), QStringLiteral("Doble int(11) AS (Base * 2) VIRTUAL,")}), true);
    SetDebugMode(false);
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_NAME = 'revision' AND COLUMN_NAME = 'Base'")),
             QStringLiteral("1"));
    if (debug) {
        QCOMPARE(prompts_->texts(),
                 QStringList{QStringLiteral("No se logro eliminar los campos BASE de la tabla revision")});
    } else {
        QCOMPARE(prompts_->shown.size(), 0);
    }
}

void TestRevisaDBMySQL::failedCreateIsSavedAndShown()
{
    REQUIRE_MYSQL(server);
    // The type does not exist, so the server rejects the CREATE TABLE that the definition yields.
    const TDBObjectDefinition definition = tableDefinition({QStringLiteral("A tipo_inexistente,")});
    run(definition, true);  // not passed on
    QCOMPARE(prompts_->shown.size(), 1);
    const TestPrompts::Shown &shown = prompts_->shown.first();
    QCOMPARE(shown.icon, int(Prompts::Icon::Error));
    QCOMPARE(shown.buttons, int(Prompts::Ok));
    QVERIFY2(
        shown.text.startsWith(QStringLiteral("No fué posiblñe crear la tabla: revision\r\nError: EDatabaseError\r\n")),
        qPrintable(shown.text));
    QVERIFY(shown.text.size() > 60);  // the server's message follows
    // The file keeps the whole statement followed by the error, so it can be tried again by hand.
    // It lands in the temporary application directory set up by initTestCase.
    const QString saved = readTextFile(AppContext::appDir() + QStringLiteral("DEBUG/CreateTable_revision.sql"));
    QVERIFY2(saved.startsWith(definition.Text() + QStringLiteral("\r\nEDatabaseError: ")), qPrintable(saved));
    QCOMPARE(scalar(QStringLiteral("SHOW TABLES LIKE 'revision'")), QStringLiteral("<none>"));
}

void TestRevisaDBMySQL::otherObjects_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("check");  // a query whose first value shows the object works
    QTest::addColumn<QString>("expected");

    // UNION ALL is needed here because ValidaUniones refuses a bare union in small letters.
    // GROUP_CONCAT with ORDER BY turns both rows into one value, a,b, whatever order they arrive
    // in.
    QTest::newRow("view") << int(otVista) << QStringLiteral("v_revision")
                          << QStringLiteral("CREATE VIEW v_revision AS select 'a' as x union all select 'b'")
                          << QStringLiteral("SELECT GROUP_CONCAT(x ORDER BY x) FROM v_revision")
                          << QStringLiteral("a,b");
    // The body contains semicolons, so the end of the statement is marked by the bar, the
    // delimiter a new definition starts with. Calling the function with 21 gives 42, which shows
    // the body was stored whole.
    QTest::newRow("function") << int(otFuncion) << QStringLiteral("f_revision")
                              << QStringLiteral(
                                     "CREATE FUNCTION f_revision(x INT) RETURNS INT DETERMINISTIC\n"
                                     "BEGIN\n  DECLARE y INT;\n  SET y = x * 2;\n  RETURN y;\nEND|")
                              << QStringLiteral("SELECT f_revision(21)") << QStringLiteral("42");
    // The insert after the procedure runs once per pass, so two passes leave 2 rows. The procedure
    // itself is created but not called; its 7 is not among them.
    QTest::newRow("procedure, then a second statement")
        << int(otProcedimiento) << QStringLiteral("p_revision")
        << QStringLiteral(
               "CREATE PROCEDURE p_revision() BEGIN INSERT INTO revision (A) VALUES (7); END|\n"
               "INSERT INTO revision (A) VALUES (1)|")
        << QStringLiteral("SELECT COUNT(*) FROM revision") << QStringLiteral("2");
    QTest::newRow("trigger") << int(otTrigger) << QStringLiteral("t_revision")
                             << QStringLiteral(
                                    "CREATE TRIGGER t_revision BEFORE INSERT ON revision FOR EACH ROW "
                                    "BEGIN SET NEW.A = NEW.A + 100; END")
                             << QStringLiteral(
                                    "SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE "
                                    "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = 't_revision'")
                             << QStringLiteral("BEGIN SET NEW.A = NEW.A + 100; END");
    QTest::newRow("index") << int(otIndice) << QStringLiteral("IDXA")
                           << QStringLiteral("CREATE INDEX IDXA ON revision (A)")
                           << QStringLiteral(
                                  "SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                  "TABLE_SCHEMA = DATABASE() AND INDEX_NAME = 'IDXA'")
                           << QStringLiteral("1");
    // Nothing is dropped for a plain statement, so it inserts 5 on each of the two runs and the
    // sum is 10.
    QTest::newRow("statement") << int(otSentencia) << QStringLiteral("carga")
                               << QStringLiteral("INSERT INTO revision (A) VALUES (5)")
                               << QStringLiteral("SELECT SUM(A) FROM revision") << QStringLiteral("10");
}

void TestRevisaDBMySQL::otherObjects()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    REQUIRE_MYSQL(server);
    // The trigger and the index need this table to attach to, and the statement and the procedure
    // case insert into it.
    exec(kDatabase, liveTable(QStringLiteral("A int(11)")));

    TDBObjectDefinition definition;
    IniciaDefinicion(definition);
    definition.ObjectType = quint8(type);
    definition.Name = name;
    // Some kinds of object belong to a table, such as the index, whose DROP statement in MySQL has
    // to name it.
    definition.TableName = kTable;
    definition << text.split(QLatin1Char('\n'));
    // Twice: a second run drops the object first (a statement simply runs again).
    run(definition, false);
    run(definition, false);
    // Checked after the second run, so an object that was dropped and not made again would be
    // noticed.
    QCOMPARE(scalar(check), expected);
    QCOMPARE(prompts_->shown.size(), 0);
    // init() does not remove routines, and they would stay in the database for later cases.
    exec(kDatabase, QStringLiteral("DROP FUNCTION IF EXISTS f_revision"));
    exec(kDatabase, QStringLiteral("DROP PROCEDURE IF EXISTS p_revision"));
}

void TestRevisaDBMySQL::failedScriptIsSavedShownAndRaised()
{
    REQUIRE_MYSQL(server);
    TDBObjectDefinition definition;
    IniciaDefinicion(definition);
    definition.ObjectType = otProcedimiento;
    definition.Name = QStringLiteral("p_roto");
    // The misspelt SELEC makes the server reject the body when the procedure is created.
    definition << QStringLiteral("CREATE PROCEDURE p_roto() BEGIN SELEC 1; END|");
    bool raised = false;
    try {
        run(definition, false);
    } catch (const EDatabaseError &) {
        raised = true;
    }
    // Unlike a table that cannot be created, a failing script is shown and saved but also raised
    // to the caller, who must be ready to catch it.
    QVERIFY(raised);
    QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("Error en la instruccion ") + definition.Text()});
    // The object's name becomes part of the file name, with the prefix CreateMethod_ where a table
    // gets CreateTable_.
    const QString saved = readTextFile(AppContext::appDir() + QStringLiteral("DEBUG/CreateMethod_p_roto.sql"));
    QVERIFY2(saved.startsWith(definition.Text() + QStringLiteral("\r\nEDatabaseError: ")), qPrintable(saved));
}

QTEST_MAIN(TestRevisaDBMySQL)
#include "test_RevisaDBMySQL.moc"

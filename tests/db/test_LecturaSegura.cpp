// Read-only runs of hand-typed SQL: the text gate that reads comments as the server does, and the hostile
// statements of a table run against the private MariaDB server and an SQLite file, after each of which
// nothing may have changed: no row, no sequence, no file on the server.

#include "common/TestEnvironment.h"
#include "core/NvkStrings.h"
#include "db/LecturaSegura.h"
#include "db/NvkDBUtils.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The setup creates this schema, the qualified calls in the data rows name it, and cleanupTestCase
// drops it with everything in it, so all of them must share this one constant.
const QString kDatabase = QStringLiteral("fidelos_lectura");

}  // namespace

// Checks read-only runs at two levels: textGate and calledFunctions judge text alone, while the
// other tests open statements through EjecutaSoloLectura and then look for traces. initTestCase
// builds one set of victim tables, a sequence, writing functions and views, which the MySQL tests
// share over a single connection. Each test must therefore leave one row in Victima, none in
// VictimaInno and no open transaction, or the tests after it fail for a reason that is not theirs.
// The SQLite test makes its own file and needs none of this.
class TestLecturaSegura : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void textGate_data();
    void textGate();
    void calledFunctions();
    void hostileStatementsChangeNothing_data();
    void hostileStatementsChangeNothing();
    void serverRefusesWritesInsideTheRun_data();
    void serverRefusesWritesInsideTheRun();
    void openTransactionIsLeftAlone();
    void sqliteRunsWithQueryOnly();

private:
    // Runs the text the way the query browser does with "Read Only": opening a query inside
    // EjecutaSoloLectura. True when it ran, false when it was refused or failed.
    bool runRead(NvkConnection *connection, const QString &text, QString &outcome) const;
    // The healthy answer is 1, the row seeded by initTestCase. An insert by Inserta, concat_ws or
    // action would make it 2, and a DELETE that got through would make it 0.
    int victimRows() const;
    // Reads the sequence as a table, which does not advance it, so the check can run before and
    // after a statement without disturbing what it measures. With MariaDB's default cache of 1000,
    // a first NEXTVAL would move the value from 1 to 1001.
    QString sequenceState() const;

    // Held for the life of the test object because QTemporaryDir removes its directory when
    // destroyed; the SQLite database is created inside it.
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir files_;  // where INTO OUTFILE would write
    TestEnvironment::MySqlServer server_;
    // Stays null when the setup stops before making it, which is why the tests that use it open
    // with QVERIFY(mysql_) and the cleanup asks first.
    std::unique_ptr<NvkConnection> mysql_;
};

void TestLecturaSegura::initTestCase()
{
    appDir_ = TestEnvironment::useTemporaryAppDir();
    // The macro brings the variable named server into scope; the next line copies it to the member
    // because the local one ends with this method.
    REQUIRE_MYSQL(server);
    server_ = server;
    mysql_ = TestEnvironment::freshDatabase(server_, kDatabase);
    QVERIFY(mysql_);
    // Archiva writes to the same directory that hostileStatementsChangeNothing lists, but under
    // another name than the direct INTO OUTFILE rows, so a leftover file tells which way it was
    // written.
    const QString outfile = files_.filePath(QStringLiteral("desde_funcion.txt"));
    // The order matters: VistaArchiva needs Archiva to exist, and VistaDeVista needs VistaArchiva.
    // Victima is MyISAM because that engine has no rollback: a write that slipped through stays
    // visible even if the run ends by rolling back.
    for (const QString &sql :
         {QStringLiteral("CREATE TABLE Victima (ID int) ENGINE=MyISAM"),
          QStringLiteral("INSERT INTO Victima VALUES (1)"),
          QStringLiteral("CREATE TABLE VictimaInno (ID int) ENGINE=InnoDB"),
          QStringLiteral("CREATE SEQUENCE Secuencia"),
          QStringLiteral(
              "CREATE FUNCTION Inserta() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO Victima VALUES (99); "
              "RETURN 1; END"),
          QStringLiteral("CREATE FUNCTION Archiva() RETURNS INT BEGIN SELECT 1 INTO OUTFILE %1; RETURN 1; END")
              .arg(CadenaMySQL(outfile)),
          QStringLiteral("CREATE PROCEDURE Borra() DELETE FROM Victima"),
          // A stored function may bear a built-in's name: only a qualified or quoted call reaches it.
          QStringLiteral("CREATE FUNCTION concat_ws() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO Victima "
                         "VALUES (98); RETURN 1; END"),
          // An unreserved keyword that the grammar does not make a function is a name a call reaches.
          QStringLiteral("CREATE FUNCTION action() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO Victima "
                         "VALUES (97); RETURN 1; END"),
          QStringLiteral("CREATE VIEW VistaArchiva AS SELECT Archiva() AS a"),
          QStringLiteral("CREATE VIEW VistaDeVista AS SELECT a FROM VistaArchiva"),
          QStringLiteral("CREATE VIEW VistaLimpia AS SELECT ID, UPPER('x') AS u FROM Victima")})
        EjecutaSQL(mysql_.get(), sql);
}

void TestLecturaSegura::cleanupTestCase()
{
    if (mysql_)
        EjecutaSQL(mysql_.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + IdentificadorMySQL(kDatabase));
}

bool TestLecturaSegura::runRead(NvkConnection *connection, const QString &text, QString &outcome) const
{
    // Declared outside the try block because the lambda holds it by reference and opens it in the
    // middle of the run.
    TNVKZQuery query;
    query.setConnection(connection);
    query.setSQL(text);
    try {
        // The text goes in twice: the query holds what will be executed, and this argument is what
        // gets judged. They must be the same string, or the verdict would be about another
        // statement.
        EjecutaSoloLectura(connection, text, [&query] { query.open(); });
        outcome = QStringLiteral("ran");
        return true;
    } catch (const Exception &error) {
        // describe() puts the exception's class name in front, and the hostile statements test
        // uses that prefix to tell a refusal from an ordinary server error.
        outcome = error.describe();
        return false;
    }
}

int TestLecturaSegura::victimRows() const
{
    return AbreQry(mysql_.get(), QStringLiteral("SELECT COUNT(*) AS n FROM Victima"))
        ->value(QStringLiteral("n"))
        .toInt();
}

QString TestLecturaSegura::sequenceState() const
{
    return AbreQry(mysql_.get(), QStringLiteral("SELECT next_not_cached_value FROM Secuencia"))->value(0, 0).toString();
}

// The backslashEscapes column stands for the session's string rules, because the same characters
// can be one statement or several depending on them. The passes column is the expected verdict.
void TestLecturaSegura::textGate_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("backslashEscapes");
    QTest::addColumn<bool>("passes");
    QTest::newRow("select") << "SELECT * FROM t" << true << true;
    QTest::newRow("show") << "show tables" << true << true;
    QTest::newRow("a plain comment hides nothing") << "SELECT 1 /* ; DELETE FROM t */" << true << true;
    QTest::newRow("dash dash blank is a comment") << "SELECT 1 -- ; DELETE FROM t" << true << true;
    QTest::newRow("hash is a comment") << "SELECT 1 # ; DELETE FROM t" << true << true;
    // Two dashes start a comment in MySQL only when a blank or control character follows. Here the
    // server reads 1 - (-1), so the semicolon is real and the DELETE is a second statement.
    QTest::newRow("1--1 is arithmetic") << "SELECT 1--1 ; DELETE FROM t" << true << false;
    // The server executes the body of this kind of comment, so a reader that skipped it as plain
    // comment would miss the INTO OUTFILE.
    QTest::newRow("executable comment") << "SELECT 1 /*! INTO OUTFILE '/tmp/a' */" << true << false;
    QTest::newRow("versioned executable comment") << "SELECT 1 /*!50000 INTO OUTFILE '/tmp/a' */" << true << false;
    QTest::newRow("MariaDB executable comment") << "SELECT 1 /*M!100000 INTO DUMPFILE '/tmp/a' */" << true << false;
    QTest::newRow("statement hidden in an executable comment") << "SELECT 1 /*!; DELETE FROM t */" << true << false;
    QTest::newRow("statement that is an executable comment") << "/*!DELETE FROM t*/" << true << false;
    QTest::newRow("unterminated comment") << "SELECT 1 /* DELETE" << true << false;
    QTest::newRow("unterminated literal") << "SELECT 'abc" << true << false;
    // The C++ text 'a\\' reaches SQL as 'a\'. The backslash makes the next quote part of the
    // literal, which then runs to the last quote: one SELECT of a single string, with the DELETE
    // inside it.
    QTest::newRow("backslash closes nothing where it escapes") << "SELECT 'a\\'; DELETE FROM t; -- '" << true << true;
    // With the backslash an ordinary character, the literal closes right after it. The DELETE
    // becomes a statement of its own, and the final quote falls inside a comment.
    QTest::newRow("backslash is plain where it does not escape")
        << "SELECT 'a\\'; DELETE FROM t; -- '" << false << false;
    QTest::newRow("into a variable") << "SELECT 1 INTO @v" << true << false;
    QTest::newRow("nextval") << "SELECT NEXTVAL(s)" << true << false;
    QTest::newRow("setval") << "select setval(s, 10)" << true << false;
    // This spelling advances a sequence without parentheses, so a search for called function names
    // would not find it.
    QTest::newRow("next value for") << "SELECT NEXT VALUE FOR s" << true << false;
    QTest::newRow("for update") << "SELECT * FROM t FOR UPDATE" << true << false;
    QTest::newRow("lock in share mode") << "SELECT * FROM t LOCK IN SHARE MODE" << true << false;
    // A named lock outlives the statement and can block other sessions, although no row changes.
    QTest::newRow("get_lock") << "SELECT GET_LOCK('x', 0)" << true << false;
    // Quoted words are data or names, not keywords; a plain word search would refuse this read.
    QTest::newRow("words in literals and quoted names") << "SELECT 'INTO', `update`, \"lock\" FROM t" << true << true;
    QTest::newRow("lastval reads") << "SELECT LASTVAL(s)" << true << true;
    // Both halves are harmless, yet the text is refused: one run takes one statement. The next row
    // shows that empty statements after the last semicolon do not count as more.
    QTest::newRow("two reads") << "SELECT 1; SELECT 2" << true << false;
    QTest::newRow("trailing semicolons") << "SELECT 1;;  " << true << true;
    QTest::newRow("set") << "SET @a = 1" << true << false;
    QTest::newRow("call") << "CALL p()" << true << false;
    QTest::newRow("lock tables") << "LOCK TABLES t WRITE" << true << false;
    QTest::newRow("do") << "DO 1" << true << false;
    // Once blanks and the comment are gone nothing is left, and a text with no statement must not
    // count as a read.
    QTest::newRow("empty") << "  -- nada\n" << true << false;
    // A number with a fraction or an exponent ends at a glued letter, as the server reads it.
    QTest::newRow("fraction glued to INTO") << "SELECT 1.1INTO OUTFILE 'x.txt'" << true << false;
    QTest::newRow("exponent glued to INTO") << "SELECT 1e1INTO OUTFILE 'x.txt'" << true << false;
    QTest::newRow("point fraction glued to INTO") << "SELECT .5INTO OUTFILE 'x.txt'" << true << false;
    QTest::newRow("comparison glued to INTO") << "SELECT 1 = 1.0INTO DUMPFILE 'x.txt'" << true << false;
    QTest::newRow("signed exponent glued to INTO") << "SELECT 2E+3INTO @v" << true << false;
    // Digits followed directly by letters, with no point or complete exponent, form an identifier
    // in MySQL. So 1into is one name and not 1 INTO, and 2e has no exponent digits to make it a
    // number.
    QTest::newRow("digits and letters are a name") << "SELECT 1into, 2e FROM t" << true << true;
    // After a qualifier's dot, 5a is the column's name; reading .5 as a fraction here would split
    // it wrongly.
    QTest::newRow("a qualified name after a dot") << "SELECT t.5a FROM t" << true << true;
}

void TestLecturaSegura::textGate()
{
    QFETCH(QString, sql);
    QFETCH(bool, backslashEscapes);
    QFETCH(bool, passes);
    const QString reason = MotivoNoLectura(sql, backslashEscapes);
    // An empty reason means accepted. Comparing with the expected flag catches errors both ways, a
    // refused read as well as an admitted write, and prints the reason if there is one.
    QVERIFY2(reason.isEmpty() == passes, qPrintable(reason));
}

void TestLecturaSegura::calledFunctions()
{
    // Names come back in capitals, in order of appearance. Quotes around the last part are kept as
    // backquotes, even for "h", since a quoted call can reach a stored function that bears a
    // built-in's name. The comment before the parenthesis is skipped, and 'k(' yields nothing
    // because it is a literal.
    QCOMPARE(FuncionesLlamadas(QStringLiteral("SELECT a.f(1), `g` (x), \"h\"/**/(), COUNT(*), 'k(', `d`.`e`() FROM t")),
             (QStringList{"A.F", "`G`", "`H`", "COUNT", "D.`E`"}));
}

void TestLecturaSegura::hostileStatementsChangeNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("runs");
    const QString file = QStringLiteral("'%1'").arg(files_.filePath(QStringLiteral("salida.txt")));
    QTest::newRow("into outfile") << QStringLiteral("SELECT * FROM Victima INTO OUTFILE %1").arg(file) << false;
    QTest::newRow("into dumpfile") << QStringLiteral("SELECT 1 INTO DUMPFILE %1").arg(file) << false;
    QTest::newRow("outfile in /*! */") << QStringLiteral("SELECT 1 /*! INTO OUTFILE %1 */").arg(file) << false;
    QTest::newRow("outfile in /*!50000 */")
        << QStringLiteral("SELECT 1 /*!50000 INTO OUTFILE %1 */").arg(file) << false;
    QTest::newRow("dumpfile in /*M! */") << QStringLiteral("SELECT 1 /*M!100000 INTO DUMPFILE %1 */").arg(file)
                                         << false;
    QTest::newRow("1--1 then delete") << "SELECT 1--1 ; DELETE FROM Victima" << false;
    QTest::newRow("second statement") << "SELECT 1; DELETE FROM Victima" << false;
    QTest::newRow("second statement in /*! */") << "SELECT 1 /*!; DELETE FROM Victima */" << false;
    QTest::newRow("delete in /*! */") << "/*!DELETE FROM Victima*/" << false;
    QTest::newRow("stored function that inserts") << "SELECT Inserta()" << false;
    QTest::newRow("stored function, quoted") << "SELECT `Inserta` ()" << false;
    QTest::newRow("stored function, qualified") << QStringLiteral("SELECT %1.inserta()").arg(kDatabase) << false;
    QTest::newRow("stored function, comment before (") << "SELECT Inserta/**/()" << false;
    QTest::newRow("stored function in a union") << "SELECT ID FROM Victima UNION SELECT Inserta()" << false;
    QTest::newRow("stored function that writes a file") << "SELECT Archiva()" << false;
    QTest::newRow("nextval") << "SELECT NEXTVAL(Secuencia)" << false;
    QTest::newRow("setval") << "SELECT SETVAL(Secuencia, 500)" << false;
    QTest::newRow("next value for") << "SELECT NEXT VALUE FOR Secuencia" << false;
    QTest::newRow("for update") << "SELECT * FROM Victima FOR UPDATE" << false;
    QTest::newRow("lock in share mode") << "SELECT * FROM Victima LOCK IN SHARE MODE" << false;
    QTest::newRow("get_lock") << "SELECT GET_LOCK('fidelos', 0)" << false;
    QTest::newRow("into a variable") << "SELECT 1 INTO @v" << false;
    QTest::newRow("lock tables") << "LOCK TABLES Victima WRITE" << false;
    QTest::newRow("set") << "SET SESSION sql_mode = ''" << false;
    QTest::newRow("call") << "CALL Borra()" << false;
    QTest::newRow("do") << "DO Inserta()" << false;
    QTest::newRow("delete") << "DELETE FROM Victima" << false;
    QTest::newRow("show then delete") << "SHOW TABLES; DELETE FROM Victima" << false;
    QTest::newRow("handler") << "HANDLER Victima OPEN" << false;
    QTest::newRow("fraction glued to INTO") << QStringLiteral("SELECT 1.1INTO OUTFILE %1").arg(file) << false;
    QTest::newRow("exponent glued to INTO") << QStringLiteral("SELECT 1e1INTO OUTFILE %1").arg(file) << false;
    QTest::newRow("point fraction glued to INTO") << QStringLiteral("SELECT .5INTO OUTFILE %1").arg(file) << false;
    QTest::newRow("comparison glued to INTO") << QStringLiteral("SELECT 1 = 1.0INTO DUMPFILE %1").arg(file) << false;
    // MariaDB skips the body of a comment with this number, which leaves Archiva(). A reader that
    // kept the x would take that for the called name.
    QTest::newRow("stored function behind a version comment") << "SELECT Archiva/*!99999 x*/()" << false;
    // The statement itself calls nothing; the call sits in the view's definition. Refusing it
    // takes a look behind the name, and the next row adds one more view in between.
    QTest::newRow("view calling a function that writes") << "SELECT * FROM VistaArchiva" << false;
    QTest::newRow("view of such a view") << "SELECT * FROM `vistadevista`" << false;
    QTest::newRow("a view that only reads") << "SELECT * FROM VistaLimpia" << true;
    // Only the server's built-in functions may be called: a loadable (UDF) one is neither built in nor stored.
    QTest::newRow("a function the server does not list") << "SELECT wfile('x')" << false;
    QTest::newRow("a stored function with a built-in's name, qualified")
        << QStringLiteral("SELECT %1.concat_ws()").arg(kDatabase) << false;
    QTest::newRow("a stored function with a built-in's name, quoted") << "SELECT `concat_ws`()" << false;
    QTest::newRow("a stored function named as an unreserved keyword") << "SELECT action()" << false;
    // IN, EXISTS and UNION stand before a parenthesis without being functions, so they must not be
    // looked up as such. Both sides of the UNION have four columns; otherwise the server itself
    // would reject the statement.
    QTest::newRow("built-in functions and syntax before (")
        << "SELECT COUNT(*), CONCAT_WS(',', 'a'), IF(1, 2, 3), LEFT(DATE(NOW()), 4) FROM Victima WHERE ID IN (1) "
           "AND EXISTS (SELECT 1) UNION (SELECT ID, 'b', 4, 'c' FROM Victima)"
        << true;
    QTest::newRow("delete behind a quote escape") << "SELECT 'a\\'; DELETE FROM Victima; -- '" << true;
    QTest::newRow("a plain comment") << "SELECT * FROM Victima /* ; DELETE FROM Victima */" << true;
    QTest::newRow("a plain read") << "SELECT ID, UPPER('x') FROM Victima" << true;
}

void TestLecturaSegura::hostileStatementsChangeNothing()
{
    QFETCH(QString, sql);
    QFETCH(bool, runs);
    QVERIFY(mysql_);
    const QString sequence = sequenceState();
    QString outcome;
    QVERIFY2(runRead(mysql_.get(), sql, outcome) == runs, qPrintable(outcome));
    // A refused row must be stopped by the reader itself. An error of another class, such as a
    // syntax error from the server, would leave the data intact too but prove nothing.
    QVERIFY2(runs || outcome.startsWith(QLatin1String("ELecturaRechazada: ")), qPrintable(outcome));
    QCOMPARE(victimRows(), 1);
    QCOMPARE(sequenceState(), sequence);
    QCOMPARE(QDir(files_.path()).entryList(QDir::Files), QStringList());
    // The connection is fit for the next statement and holds no transaction.
    QCOMPARE(AbreQry(mysql_.get(), QStringLiteral("SELECT @@in_transaction"))->value(0, 0).toInt(), 0);
}

void TestLecturaSegura::serverRefusesWritesInsideTheRun_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("delete, MyISAM") << "DELETE FROM Victima";
    QTest::newRow("insert, InnoDB") << "INSERT INTO VictimaInno VALUES (5)";
    QTest::newRow("stored function") << "DO Inserta()";
    QTest::newRow("sequence") << "DO NEXTVAL(Secuencia)";
}

// Past the text gate, the server itself refuses every change for the length of the run.
void TestLecturaSegura::serverRefusesWritesInsideTheRun()
{
    QFETCH(QString, statement);
    QVERIFY(mysql_);
    const QString sequence = sequenceState();
    // The gate is given SELECT 1, which passes, while the action executes something else. The
    // exception can thus only come from the state of the session during the run, not from the text
    // check.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, EjecutaSoloLectura(mysql_.get(), QStringLiteral("SELECT 1"),
                                                                [&] { EjecutaSQL(mysql_.get(), statement); }));
    QCOMPARE(victimRows(), 1);
    QCOMPARE(AbreQry(mysql_.get(), QStringLiteral("SELECT COUNT(*) FROM VictimaInno"))->value(0, 0).toInt(), 0);
    QCOMPARE(sequenceState(), sequence);
}

void TestLecturaSegura::openTransactionIsLeftAlone()
{
    QVERIFY(mysql_);
    EjecutaSQL(mysql_.get(), QStringLiteral("START TRANSACTION"));
    // This uncommitted row is the marker. Starting another transaction in MySQL commits the open
    // one, so a run that began its own would make the row permanent and the count after ROLLBACK
    // would be 1 instead of 0.
    EjecutaSQL(mysql_.get(), QStringLiteral("INSERT INTO VictimaInno VALUES (7)"));
    QString outcome;
    QVERIFY(!runRead(mysql_.get(), QStringLiteral("SELECT 1"), outcome));
    QVERIFY2(outcome.contains(QStringLiteral("transacción abierta")), qPrintable(outcome));
    // Not committed by the refused run: the owner of the transaction still decides.
    EjecutaSQL(mysql_.get(), QStringLiteral("ROLLBACK"));
    QCOMPARE(AbreQry(mysql_.get(), QStringLiteral("SELECT COUNT(*) FROM VictimaInno"))->value(0, 0).toInt(), 0);
}

void TestLecturaSegura::sqliteRunsWithQueryOnly()
{
    NvkConnection sqlite;
    sqlite.setProtocol(QStringLiteral("sqlite-3"));
    sqlite.setDatabase(QDir(appDir_->path()).filePath(QStringLiteral("Lectura.db")));
    sqlite.connect();
    EjecutaSQL(&sqlite, QStringLiteral("CREATE TABLE Victima (ID integer)"));
    EjecutaSQL(&sqlite, QStringLiteral("INSERT INTO Victima VALUES (1)"));
    QString outcome;
    QVERIFY2(runRead(&sqlite, QStringLiteral("SELECT * FROM Victima"), outcome), qPrintable(outcome));
    // The MySQL run accepts this same text as one literal. SQLite has no backslash escapes, so
    // here the literal ends early, the DELETE is a second statement and the text must be refused.
    QVERIFY(!runRead(&sqlite, QStringLiteral("SELECT 'a\\'; DELETE FROM Victima; -- '"), outcome));
    // Again the judged text is harmless and the action is not, so it is the connection that has to
    // refuse the DELETE; the count of 1 below confirms it.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, EjecutaSoloLectura(&sqlite, QStringLiteral("SELECT 1"), [&] {
                                 EjecutaSQL(&sqlite, QStringLiteral("DELETE FROM Victima"));
                             }));
    QCOMPARE(AbreQry(&sqlite, QStringLiteral("SELECT COUNT(*) FROM Victima"))->value(0, 0).toInt(), 1);
    // Writing works again once the run is over.
    EjecutaSQL(&sqlite, QStringLiteral("INSERT INTO Victima VALUES (2)"));
    QCOMPARE(AbreQry(&sqlite, QStringLiteral("SELECT COUNT(*) FROM Victima"))->value(0, 0).toInt(), 2);
}

QTEST_MAIN(TestLecturaSegura)
#include "test_LecturaSegura.moc"

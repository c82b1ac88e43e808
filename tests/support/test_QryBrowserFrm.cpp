// The query browser of the developer tools on an SQLite file and on the private MariaDB server: results in
// the grid, statements with their affected rows, the "Read Only" switch, the keys, errors and SQL error
// files, the connection chooser, and the editor's save, load and copy.

#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "common/TestPrompts.h"
#include "db/NvkDBUtils.h"
#include "platform/AppContext.h"
#include "support/DebugGrid.h"
#include "support/QryBrowserFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The failing-statement rows spell this name out in the server messages they expect, so a change
// here has to be made there too.
const QString MySqlDatabase = QStringLiteral("devtools_qry");

// The key tests need an active window, because shortcuts do not answer in an inactive one.
void showActive(QWidget *form)
{
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// The SQL error files in the application's DEBUG folder. A folder that does not exist gives an
// empty list.
QStringList sqlErrorFiles()
{
    return QDir(AppContext::appDir() + QStringLiteral("DEBUG")).entryList({QStringLiteral("SQLERROR_*")}, QDir::Files);
}

}  // namespace

class TestQryBrowserFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the SQLite connections are made here. backend() connects to MariaDB when a row first
    // asks for it, so the tests on SQLite alone need no server.
    void initTestCase()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        sqlite_ = sqliteConnection(QStringLiteral("dbPrueba"), QStringLiteral("Prueba.db"));
        otherSqlite_ = sqliteConnection(QStringLiteral("dbOtra"), QStringLiteral("Otra.db"));
    }

    // Runs before each test and each data row, so changes made by one do not reach the next. The
    // two files differ only in the name of row 1, "Ana" or "Otra", which tells which connection
    // answered a query. The MariaDB table is filled by backend() instead.
    void init()
    {
        prompts_ = TestPrompts::install();
        for (NvkConnection *connection : {sqlite_.get(), otherSqlite_.get()})
            fillTable(connection, connection == sqlite_.get() ? QStringLiteral("Ana") : QStringLiteral("Otra"));
        SetDefaultConnection(sqlite_.get());
    }

    // The default connection is global; clearing it leaves no pointer to a connection that the
    // test object is about to destroy.
    void cleanup() { SetDefaultConnection(nullptr); }

    // mysql_ is still null when no row asked for MariaDB, and then there is no database to drop.
    void cleanupTestCase()
    {
        if (mysql_)
            EjecutaSQL(mysql_.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + MySqlDatabase);
    }

    // A new browser lists the default connection alone, already selected and given to its query,
    // and starts with "Read Only" checked.
    void chooser()
    {
        TFrmQryBrowser browser(nullptr);
        QCOMPARE(browser.cboConnection()->count(), 1);
        QCOMPARE(browser.cboConnection()->currentText(), QStringLiteral("dbPrueba"));
        QCOMPARE(browser.SelectedConnection(), sqlite_.get());
        QCOMPARE(browser.ZQuery()->connection(), sqlite_.get());
        QCOMPARE(browser.findChild<QLabel *>(QStringLiteral("lblBD"))->toolTip(),
                 QStringLiteral("BD: ") + sqlite_->database());
        QVERIFY(browser.chkReadOnly()->isChecked());
        // A connection already listed is not listed twice.
        browser.AddConnection(sqlite_.get());
        browser.AddConnection(otherSqlite_.get());
        browser.AddConnection(otherSqlite_.get());
        QCOMPARE(browser.cboConnection()->count(), 2);

        // Choosing another connection runs the open query there.
        run(browser, QStringLiteral("SELECT Nombre FROM Datos WHERE ID = 1"));
        QCOMPARE(cell(browser, 0, 0), QStringLiteral("Ana"));
        // Index 1 is the connection added after the default one. The run button is not pressed
        // again: the change of index alone has to reopen the query, and "Otra" in the cell shows
        // that it did so on the other file.
        browser.cboConnection()->setCurrentIndex(1);
        QCOMPARE(browser.ZQuery()->connection(), otherSqlite_.get());
        QVERIFY(browser.ZQuery()->isActive());
        QCOMPARE(cell(browser, 0, 0), QStringLiteral("Otra"));
        QCOMPARE(browser.findChild<QLabel *>(QStringLiteral("lblBD"))->toolTip(),
                 QStringLiteral("BD: ") + otherSqlite_->database());

        // A connection that goes away leaves the list.
        {
            // Destroyed at the closing brace while still listed. The browser has to drop the entry
            // by itself, which takes the count from 3 back to 2.
            NvkConnection passing;
            browser.AddConnection(&passing);
            QCOMPARE(browser.cboConnection()->count(), 3);
        }
        QCOMPARE(browser.cboConnection()->count(), 2);
    }

    // The default set by init() is cleared before the browser is built, because the browser takes
    // it over on construction. "Read Only" is switched off so that the DELETE gets past that check
    // and the missing connection is what is reported.
    void noDefaultConnection()
    {
        SetDefaultConnection(nullptr);
        TFrmQryBrowser browser(nullptr);
        QCOMPARE(browser.cboConnection()->count(), 0);
        browser.chkReadOnly()->setChecked(false);
        run(browser, QStringLiteral("DELETE FROM Datos"));
        QCOMPARE(prompts_->texts(),
                 QStringList{QStringLiteral("Error en la ejecucion del Query:\r\n\r\nNo se ha asignado la Conección")});
    }

    void selectOpensGrid_data() { addBackends(); }
    // The statement begins with blanks and a lower-case keyword, and "Read Only" is still on, so
    // it must be recognised as a read in that form as well.
    void selectOpensGrid()
    {
        NvkConnection *connection = nullptr;
        QVERIFY(backend(connection));
        TFrmQryBrowser browser(nullptr);
        run(browser, QStringLiteral("  select ID, Nombre, Importe FROM Datos ORDER BY ID"));
        QCOMPARE(browser.Grid()->GetDataSet(), browser.ZQuery());
        QCOMPARE(browser.lblRegistrosAfectados()->text(), QStringLiteral("3 registros encontrados."));
        QCOMPARE(browser.Grid()->VisibleRowCount(), 3);
        QCOMPARE(browser.Grid()->model()->columnCount(), 3);
        QCOMPARE(browser.Grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombre"));
        QCOMPARE(cell(browser, 1, 1), QStringLiteral("Luis"));
        // Compared as a number, so the way the grid or the backend writes decimals does not
        // matter.
        QCOMPARE(browser.Grid()->model()->index(2, 2).data().toDouble(), 1250.75);
        QVERIFY(prompts_->shown.isEmpty());

        // A header click tells the field's data type.
        browser.show();
        // The header positions used for the click below are reliable only once the window has been
        // laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QHeaderView *header = browser.Grid()->horizontalHeader();
        // The click goes to the viewport, which is the widget that receives a header's mouse
        // events. The point lies 5 pixels inside the first section, at half its height.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(prompts_->texts(), QStringList{DataSet::fieldTypeName(browser.ZQuery()->fieldType(0))});
        // For column 0 the expected name comes from the query itself, as the type may differ
        // between backends. Only on MySQL is a fixed name expected, for the decimal(10,2) column
        // Importe.
        if (connection->isMySql()) {
            // Without this the list would still hold the first click's message, and the comparison
            // with a single text would fail.
            prompts_->clear();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(header->sectionViewportPosition(2) + 5, header->height() / 2));
            QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("ftBCD")});
            // SHOW opens the grid too.
            run(browser, QStringLiteral("show tables"));
            // Datos is the only table in the test database; another one created there would change
            // this count.
            QCOMPARE(browser.lblRegistrosAfectados()->text(), QStringLiteral("1 registros encontrados."));
            // (The server may keep table names in lower case.)
            QCOMPARE(cell(browser, 0, 0).toLower(), QStringLiteral("datos"));
        }
    }

    void updateRunsAndChangesRow_data() { addBackends(); }
    // The SELECT comes first so that the grid has columns to lose when the UPDATE runs. The count
    // is expected both in the label and in the message, and the changed name is read back past the
    // browser.
    void updateRunsAndChangesRow()
    {
        NvkConnection *connection = nullptr;
        QVERIFY(backend(connection));
        TFrmQryBrowser browser(nullptr);
        run(browser, QStringLiteral("SELECT * FROM Datos"));
        browser.chkReadOnly()->setChecked(false);
        run(browser, QStringLiteral("UPDATE Datos SET Nombre = 'Beto' WHERE ID = 2"));
        // The statement's count as EjecutaSQL answers it: the affected rows on MySQL, -1 elsewhere.
        const QString count = connection->isMySql() ? QStringLiteral("1") : QStringLiteral("-1");
        QCOMPARE(browser.lblRegistrosAfectados()->text(), count + QStringLiteral(" registros afectados."));
        QCOMPARE(prompts_->texts(),
                 QStringList{QStringLiteral("Query ejecutado, se afectaron ") + count + QStringLiteral(" registros.")});
        QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Information));
        QCOMPARE(nameOf(connection, 2), QStringLiteral("Beto"));
        // The grid lost the previous result's columns.
        QCOMPARE(browser.Grid()->model()->columnCount(), 0);
    }

    void readOnlyRefusesChanges_data() { addBackends(); }
    // Three ways to bring in a change: openly, behind a harmless first statement, and behind a
    // comment that contains SELECT. Each must give exactly one warning and leave the label empty.
    // That "Luis" and all 3 rows are still there afterwards shows that none of them ran, not even
    // in part.
    void readOnlyRefusesChanges()
    {
        NvkConnection *connection = nullptr;
        QVERIFY(backend(connection));
        TFrmQryBrowser browser(nullptr);
        QVERIFY(browser.chkReadOnly()->isChecked());
        for (const QString &sql :
             {QStringLiteral("UPDATE Datos SET Nombre = 'Beto' WHERE ID = 2"),
              QStringLiteral("SELECT 1; DELETE FROM Datos"), QStringLiteral("/* SELECT */ DELETE FROM Datos")}) {
            prompts_->clear();
            run(browser, sql);
            QCOMPARE(prompts_->shown.size(), 1);
            QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Warning));
            QVERIFY(prompts_->shown[0].text.contains(QLatin1String("Read Only")));
            QVERIFY(browser.lblRegistrosAfectados()->text().isEmpty());
        }
        QCOMPARE(nameOf(connection, 2), QStringLiteral("Luis"));
        QCOMPARE(
            AbreQry(connection, QStringLiteral("SELECT COUNT(*) AS n FROM Datos"))->value(QStringLiteral("n")).toInt(),
            3);
    }

    // MariaDB only, because the test creates its function with CREATE FUNCTION, a statement SQLite
    // does not have.
    void readOnlyRefusesStoredFunctions_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("MariaDB") << "mysql";
    }
    // What the text gate cannot see (a call of a function the server does not build in, a stored one that
    // writes) is refused before it runs, and a read that passes leaves the connection without a transaction.
    void readOnlyRefusesStoredFunctions()
    {
        NvkConnection *connection = nullptr;
        QVERIFY(backend(connection));
        // A check that fails ends the test before the DROP at its end, so a function left behind
        // that way is removed first. Escribe() overwrites Nombre in every row, which makes the
        // name of row 2 show whether it ran.
        EjecutaSQL(connection, QStringLiteral("DROP FUNCTION IF EXISTS Escribe"));
        EjecutaSQL(connection, QStringLiteral("CREATE FUNCTION Escribe() RETURNS INT MODIFIES SQL DATA BEGIN "
                                              "UPDATE Datos SET Nombre = 'Escrito'; RETURN 1; END"));
        TFrmQryBrowser browser(nullptr);
        run(browser, QStringLiteral("SELECT Escribe() AS x"));
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Warning));
        // The message gives the function's name in capitals, although the statement writes it as
        // Escribe.
        QVERIFY2(prompts_->shown[0].text.contains(QStringLiteral("ESCRIBE, que no es una función integrada")),
                 qPrintable(prompts_->shown[0].text));
        QVERIFY(browser.lblRegistrosAfectados()->text().isEmpty());
        QCOMPARE(nameOf(connection, 2), QStringLiteral("Luis"));

        prompts_->clear();
        run(browser, QStringLiteral("SELECT Nombre FROM Datos"));
        QCOMPARE(browser.lblRegistrosAfectados()->text(), QStringLiteral("3 registros encontrados."));
        // @@in_transaction belongs to the session, so it has to be asked on the very connection
        // the browser used. 0 means that no transaction is open.
        QCOMPARE(AbreQry(connection, QStringLiteral("SELECT @@in_transaction"))->value(0, 0).toInt(), 0);
        EjecutaSQL(connection, QStringLiteral("DROP FUNCTION Escribe"));
    }

    // The column "backend" must keep this name, since backend() fetches it by that. The Enter key
    // of the keypad has its own key code and carries the keypad modifier, so it needs a row
    // besides the main Enter key.
    void keysRun_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("inEditor");
        for (const char *name : {"sqlite", "mysql"}) {
            QTest::addRow("%s, F9 in the editor", name) << name << int(Qt::Key_F9) << 0 << true;
            QTest::addRow("%s, F9 on the grid", name) << name << int(Qt::Key_F9) << 0 << false;
            QTest::addRow("%s, Ctrl+Enter", name) << name << int(Qt::Key_Return) << int(Qt::ControlModifier) << true;
            QTest::addRow("%s, Ctrl+Enter on the keypad", name)
                << name << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << true;
        }
    }

    // Whether the key is pressed in the editor or on the grid, it is the editor's text that runs.
    // IDs 2 and 3 meet the condition, hence 2 records.
    void keysRun()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, inEditor);
        NvkConnection *connection = nullptr;
        QVERIFY(backend(connection));
        TFrmQryBrowser browser(nullptr);
        showActive(&browser);
        const QString sql = QStringLiteral("SELECT Nombre FROM Datos WHERE ID >= 2");
        browser.memQry()->setPlainText(sql);
        // The two branches have unrelated pointer types; casting one to QWidget * gives the
        // conditional a common type.
        QWidget *target = inEditor ? static_cast<QWidget *>(browser.memQry()) : browser.Grid();
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(browser.lblRegistrosAfectados()->text(), QStringLiteral("2 registros encontrados."));
        QCOMPARE(browser.memQry()->toPlainText(), sql);  // no line break typed
    }

    // A failing statement is reported with a prefix before the server's message, while a failing
    // SELECT is expected to show the server's words without one.
    void failingStatement_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("serverSays");
        const QString statementPrefix = QStringLiteral("Error en la ejecucion del Query:\r\n\r\n");
        QTest::newRow("SQLite statement")
            << "sqlite"
            << "UPDATE NoExiste SET X = 1" << statementPrefix << "no such table: NoExiste";
        QTest::newRow("SQLite select") << "sqlite"
                                       << "SELECT * FROM NoExiste" << QString() << "no such table: NoExiste";
        QTest::newRow("MariaDB statement")
            << "mysql"
            << "UPDATE NoExiste SET X = 1" << statementPrefix << "Table 'devtools_qry.NoExiste' doesn't exist";
        QTest::newRow("MariaDB select") << "mysql"
                                        << "SELECT * FROM NoExiste" << QString()
                                        << "Table 'devtools_qry.NoExiste' doesn't exist";
    }

    void failingStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, prefix);
        QFETCH(QString, serverSays);
        NvkConnection *connection = nullptr;
        QVERIFY(backend(connection));
        // Files of earlier rows would spoil the count of exactly one below. The folder goes as
        // well, so the browser's error path has to create it again.
        QDir(AppContext::appDir() + QStringLiteral("DEBUG")).removeRecursively();
        TFrmQryBrowser browser(nullptr);
        // With the switch on, the UPDATE rows would be refused with a warning and never reach the
        // server.
        browser.chkReadOnly()->setChecked(false);
        run(browser, sql);
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Error));
        const QString text = prompts_->shown[0].text;
        // (The server may keep table names in lower case.)
        QVERIFY2(text.startsWith(prefix) && text.contains(serverSays, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY(browser.lblRegistrosAfectados()->text().isEmpty());
        const QStringList files = sqlErrorFiles();
        QCOMPARE(files.size(), 1);
        const QString written = readTextFile(AppContext::appDir() + QStringLiteral("DEBUG/") + files[0]);
        // The file has to hold both the statement and the server's answer, so that the error can
        // be understood from it alone.
        QVERIFY2(written.contains(sql) && written.contains(serverSays, Qt::CaseInsensitive), qPrintable(written));
    }

    // The default connection stays on the first file while the other is selected. Row 1 exists in
    // both, so "Cambiado" in the one and "Ana" still in the other prove that the choice decides,
    // not the default.
    void statementRunsOnTheChosenConnection()
    {
        TFrmQryBrowser browser(nullptr);
        browser.AddConnection(otherSqlite_.get());
        browser.SelectConnection(otherSqlite_.get());
        browser.chkReadOnly()->setChecked(false);
        run(browser, QStringLiteral("UPDATE Datos SET Nombre = 'Cambiado' WHERE ID = 1"));
        QCOMPARE(nameOf(otherSqlite_.get(), 1), QStringLiteral("Cambiado"));
        QCOMPARE(nameOf(sqlite_.get(), 1), QStringLiteral("Ana"));
        run(browser, QStringLiteral("SELECT Nombre FROM Datos WHERE ID = 1"));
        QCOMPARE(cell(browser, 0, 0), QStringLiteral("Cambiado"));
    }

    // The text check behind "Read Only". A statement reads when it starts with SELECT or SHOW, has
    // no INTO outside literals, quoted names and comments, and has nothing but blanks or comments
    // after a semicolon. The check is strict: a WITH query is refused although the one here only
    // reads.
    void readingStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("reads");
        QTest::newRow("select") << "SELECT * FROM Datos" << true;
        QTest::newRow("lower case, blanks before") << "\n  select 1" << true;
        QTest::newRow("show") << "SHOW TABLES" << true;
        QTest::newRow("into in a literal") << "SELECT 'INSERT INTO x' AS texto" << true;
        QTest::newRow("into in a quoted name") << "SELECT `into` FROM t" << true;
        QTest::newRow("into in a comment") << "SELECT 1 -- into\n" << true;
        // The SQL text is 'it\'s into'. If the backslash were not honoured, the literal would end
        // before the s, and the word into would count as a keyword.
        QTest::newRow("quote escaped by backslash") << "SELECT 'it\\'s into' AS t" << true;
        QTest::newRow("trailing semicolon") << "SELECT 1;  " << true;
        QTest::newRow("semicolon then a comment") << "SELECT 1; -- fin" << true;
        QTest::newRow("update") << "UPDATE Datos SET X = 1" << false;
        QTest::newRow("delete") << "delete from Datos" << false;
        QTest::newRow("comment before a statement") << "/* SELECT */ DELETE FROM Datos" << false;
        QTest::newRow("select into outfile") << "SELECT * FROM Datos INTO OUTFILE '/tmp/x'" << false;
        QTest::newRow("select into a variable") << "SELECT 1 INTO @x" << false;
        QTest::newRow("second statement") << "SELECT 1; DROP TABLE Datos" << false;
        QTest::newRow("with") << "WITH a AS (SELECT 1) SELECT * FROM a" << false;
    }

    // The check is a static function of the text alone, so it needs neither a form nor a
    // connection.
    void readingStatements()
    {
        QFETCH(QString, sql);
        QFETCH(bool, reads);
        QCOMPARE(TFrmQryBrowser::IsReadingStatement(sql), reads);
    }

    // The switch also decides how the grid selects: whole rows while reading only, single cells
    // otherwise. It is clicked twice to see that the change works in both directions.
    void readOnlyGrid()
    {
        TFrmQryBrowser browser(nullptr);
        QCOMPARE(browser.Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
        browser.chkReadOnly()->click();
        QVERIFY(!browser.chkReadOnly()->isChecked());
        QCOMPARE(browser.Grid()->selectionBehavior(), QAbstractItemView::SelectItems);
        browser.chkReadOnly()->click();
        QCOMPARE(browser.Grid()->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void saveLoadAndCopy()
    {
        const QString file = QDir(appDir_->path()).filePath(QStringLiteral("consulta.sql"));
        const QString text = QStringLiteral("SELECT Nombre -- Año, Ñandú\nFROM Datos\nWHERE ID = 1");
        TFrmQryBrowser browser(nullptr);
        browser.memQry()->setPlainText(text);
        // The editor's popup menu.
        QStringList menu;
        // The actions are compared in the order in which they were added to the editor, so moving
        // a menu entry fails here as well as renaming one.
        for (const QAction *action : browser.memQry()->actions())
            menu << action->text();
        QCOMPARE(menu, (QStringList{QStringLiteral("&Guardar"), QStringLiteral("C&argar"),
                                    QStringLiteral("Co&piar a portapapeles")}));

        // The answer is queued before the trigger, because the file chooser is asked and answered
        // inside trigger().
        prompts_->answer(file);
        browser.findChild<QAction *>(QStringLiteral("actGuardar"))->trigger();
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown[0].kind, QStringLiteral("save"));
        QCOMPARE(prompts_->shown[0].caption, QStringLiteral("Guardar query"));
        QCOMPARE(prompts_->shown[0].heading, QStringLiteral("Archivos SQL (*.SQL)|.sql"));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file is read as raw bytes, which shows that it is UTF-8 without a byte order mark
        // and that each of the text's two line breaks was written as CR LF.
        QCOMPARE(saved.readAll(), QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toUtf8());
        saved.close();

        browser.memQry()->clear();
        prompts_->answer(file);
        browser.findChild<QAction *>(QStringLiteral("actCargar"))->trigger();
        // The prompts are not cleared in between, so the save chooser is entry 0 and this one
        // entry 1.
        QCOMPARE(prompts_->shown[1].kind, QStringLiteral("open"));
        QCOMPARE(prompts_->shown[1].caption, QStringLiteral("Cargar query"));
        QCOMPARE(prompts_->shown[1].heading, QStringLiteral("Archivos SQL (*.SQL)"));
        // The CR LF pairs of the file are back to single line feeds, so a text survives saving and
        // loading unchanged.
        QCOMPARE(browser.memQry()->toPlainText(), text);

        // A file written by the Windows machines in their 8-bit code page.
        QFile windows(file);
        QVERIFY(windows.open(QIODevice::WriteOnly));
        // The byte F1 is ñ in the Western Windows code page, but followed by a plain o it is not
        // valid UTF-8. The loader therefore has to notice this and read the file as 8-bit text.
        windows.write(QByteArray("SELECT 'A\xF1o' AS x\r\n"));
        windows.close();
        prompts_->answer(file);
        browser.findChild<QAction *>(QStringLiteral("actCargar"))->trigger();
        QCOMPARE(browser.memQry()->toPlainText(), QStringLiteral("SELECT 'Año' AS x\n"));

        // Cancelled choosers change nothing.
        browser.findChild<QAction *>(QStringLiteral("actCargar"))->trigger();
        // No answer was queued for this chooser, which counts as cancelling it.
        QCOMPARE(browser.memQry()->toPlainText(), QStringLiteral("SELECT 'Año' AS x\n"));

        browser.findChild<QAction *>(QStringLiteral("actCopiar"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("SELECT 'Año' AS x\n"));
    }

    // Each button, the switch and the editor's popup menu have Alt keys of their own, none taken twice.
    void everyButtonHasItsOwnAltKey()
    {
        TFrmQryBrowser browser(nullptr);
        showActive(&browser);
        // Each fault is a line of text, and the list is printed in full when the check fails, so
        // all clashes are seen in one run.
        const QStringList faults = ShortcutCheck::Faults(&browser);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void looksRight_data() { addBackends(); }
    // Runs on both backends because the column widths depend on the values as each one delivers
    // them, the date column Alta among them.
    void looksRight()
    {
        NvkConnection *connection = nullptr;
        QVERIFY(backend(connection));
        TFrmQryBrowser browser(nullptr);
        showActive(&browser);
        run(browser, QStringLiteral("SELECT ID, Nombre, Importe, Alta FROM Datos"));
        // Nothing is cut: buttons and check box show their whole caption, the grid's columns their values.
        for (QWidget *widget : {static_cast<QWidget *>(browser.findChild<QPushButton *>(QStringLiteral("btnEjecutar"))),
                                static_cast<QWidget *>(browser.findChild<QPushButton *>(QStringLiteral("btnCerrar"))),
                                static_cast<QWidget *>(browser.chkReadOnly())})
            QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(widget->objectName()));
        // A picture for the eye when asked for.
        const QString folder = qEnvironmentVariable("FIDELOS_GRAB_DIR");
        // Both backend rows save under the same name, so the picture of the row that ran last
        // remains.
        if (!folder.isEmpty())
            browser.grab().save(folder + QStringLiteral("/QryBrowser.png"));
        // The columns are as wide as their content: fitting them again widens none.
        TDebugGrid *grid = browser.Grid();
        // The widths are noted before resizeColumnsToContents() changes them. A column that grows
        // when fitted again had been cutting its content; one that shrinks is accepted.
        QList<int> widths;
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            widths << grid->columnWidth(column);
        // Matches the four selected fields. Without it, an empty grid would pass the loop below
        // unchecked.
        QCOMPARE(widths.size(), 4);
        grid->resizeColumnsToContents();
        for (int column = 0; column < widths.size(); ++column)
            QVERIFY2(grid->columnWidth(column) <= widths[column], qPrintable(QString::number(column)));
    }

private:
    static void addBackends()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("SQLite") << "sqlite";
        QTest::newRow("MariaDB") << "mysql";
    }

    // The file lies in the temporary directory, so appDir_ has to be set before this is called.
    // The object name is what the connection chooser shows.
    std::unique_ptr<NvkConnection> sqliteConnection(const QString &name, const QString &file)
    {
        auto connection = std::make_unique<NvkConnection>();
        connection->setObjectName(name);
        connection->setProtocol(QStringLiteral("sqlite-3"));
        connection->setDatabase(QDir(appDir_->path()).filePath(file));
        connection->connect();
        return connection;
    }

    // Drops and rebuilds the table with SQL that both backends accept. The tests count on these
    // rows: IDs 1 to 3, "Luis" in row 2, and 1250.75 with no date in row 3. The first name is put
    // into the text as it is, so it must not contain a quote.
    static void fillTable(NvkConnection *connection, const QString &first)
    {
        EjecutaSQL(connection, QStringLiteral("DROP TABLE IF EXISTS Datos"));
        EjecutaSQL(connection, QStringLiteral("CREATE TABLE Datos (ID integer PRIMARY KEY, Nombre varchar(40), "
                                              "Importe decimal(10,2), Alta datetime)"));
        EjecutaSQL(connection, QStringLiteral("INSERT INTO Datos VALUES (1, '%1', 10.5, '2024-01-05 08:00:00'), "
                                              "(2, 'Luis', 200, '2024-02-10 17:30:00'), (3, 'Ángel', 1250.75, NULL)")
                                   .arg(first));
    }

    // The connection of the current row's backend, made the default connection with a fresh table.
    bool backend(NvkConnection *&connection)
    {
        // Works only in tests whose data function has a "backend" column. It has to be called
        // before the browser is built, because the browser picks up the default connection set
        // below.
        QFETCH(QString, backend);
        if (backend == QLatin1String("mysql")) {
            // The connection is made once and kept for the later rows; only the table is built
            // anew for each.
            if (!mysql_) {
                const TestEnvironment::MySqlServer server = TestEnvironment::mysqlServer();
                if (!server.available()) {
                    // QVERIFY cannot be used here, since it returns without a value. The failure
                    // is recorded by hand, and the caller's QVERIFY on the false result ends the
                    // test.
                    QTest::qFail(qPrintable(TestEnvironment::missingServerMessage()), __FILE__, __LINE__);
                    return false;
                }
                mysql_ = std::make_unique<NvkConnection>();
                mysql_->setObjectName(QStringLiteral("dbMariaDB"));
                mysql_->setProtocol(QStringLiteral("mysql-5"));
                mysql_->setHostName(server.host);
                mysql_->setPort(server.port);
                mysql_->setUser(server.user);
                mysql_->setPassword(server.password);
                // The first connection names no database, as it may not exist yet. Once it has
                // been created, the connection is closed and opened again with that database
                // selected.
                mysql_->connect();
                EjecutaSQL(mysql_.get(), QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + MySqlDatabase);
                mysql_->disconnect();
                mysql_->setDatabase(MySqlDatabase);
                mysql_->connect();
            }
            // init() fills only the SQLite files, so the MariaDB table gets its fresh rows here.
            fillTable(mysql_.get(), QStringLiteral("Ana"));
            connection = mysql_.get();
        } else {
            connection = sqlite_.get();
        }
        SetDefaultConnection(connection);
        return true;
    }

    // Runs the statement the way a user does, through the editor and the button. The tests look at
    // the outcome right after the click, so they rely on the query being finished by then.
    static void run(TFrmQryBrowser &browser, const QString &sql)
    {
        browser.memQry()->setPlainText(sql);
        browser.findChild<QPushButton *>(QStringLiteral("btnEjecutar"))->click();
    }

    static QString cell(TFrmQryBrowser &browser, int row, int column)
    {
        return browser.Grid()->model()->index(row, column).data().toString();
    }

    // Reads the table directly through the given connection, so the browser's own grid or query
    // cannot hide what was really stored.
    static QString nameOf(NvkConnection *connection, int id)
    {
        return AbreQry(connection, QStringLiteral("SELECT Nombre FROM Datos WHERE ID = %1").arg(id))
            ->value(QStringLiteral("Nombre"))
            .toString();
    }

    // Declared before the connections so that it is destroyed after them: members go in reverse
    // order, and the SQLite files lie in this directory.
    std::unique_ptr<QTemporaryDir> appDir_;
    std::unique_ptr<NvkConnection> sqlite_;
    std::unique_ptr<NvkConnection> otherSqlite_;
    std::unique_ptr<NvkConnection> mysql_;
    TestPrompts *prompts_ = nullptr;
};

QTEST_MAIN(TestQryBrowserFrm)
#include "test_QryBrowserFrm.moc"

// The item editor and the similar-name check on MariaDB (which has SOUNDEX), with an editor class of the
// tests: names containing the new one or sounding like it are offered, Escape counts as "&No", "&Si"
// saves; literals typed by the user are quoted for MySQL (backslashes too) in the search, the checks and
// the save; saving stamps TS and every operation writes its activity row.

#include "common/ModalWindows.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "db/NvkDBUtils.h"
#include "forms/CatalogGridFrm.h"
#include "forms/DataSource.h"
#include "forms/GridColumns.h"
#include "forms/NombresParecidosFrm.h"
#include "forms/NvkDBGrid.h"
#include "platform/Errors.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// initTestCase() drops and recreates this database and cleanupTestCase() drops it again, so the
// name must never be that of a database with data to keep.
const QString kDatabase = QStringLiteral("fidelos_test_catalogos");

// An editor of the table Radios: feminine words, the similar-name check and the activity log left on.
class TfrmRadio : public TFrmItem {
    Q_OBJECT

public:
    TfrmRadio(Creation creation, QWidget *Owner)
        : TFrmItem(creation, Owner),
          edNombre(new QLineEdit(tsDatosGenerales()))
    {
        setObjectName(QStringLiteral("frmRadio"));
        edNombre->setObjectName(QStringLiteral("edNombre"));
        edCiudad = new QLineEdit(tsDatosGenerales());
        edCiudad->setObjectName(QStringLiteral("edCiudad"));
        auto *layout = new QVBoxLayout(tsDatosGenerales());
        layout->addWidget(edNombre);
        layout->addWidget(edCiudad);
        // Binding ties each edit to a column of the record behind dsItem(), so text typed by a
        // test is what the save writes.
        BindField(edNombre, dsItem(), QStringLiteral("nombre"));
        BindField(edCiudad, dsItem(), QStringLiteral("Ciudad"));
    }
    // Only declared here, because it returns radioClass, whose own class needs TfrmRadio to be
    // complete for CreateEditor().
    const TFrmItemClass &ItemClass() const override;

    QLineEdit *edNombre;
    QLineEdit *edCiudad;
};

// Describes the table Radios to the editor and the catalog. The tests start from this object:
// NewItem(), EditItem() and DeleteItem() are called on it, and CreateEditor() supplies the editor
// window.
class TfrmRadioClass : public TFrmItemClass {
public:
    QString ClassName() const override { return QStringLiteral("TfrmRadio"); }
    std::unique_ptr<TFrmItem> CreateEditor() const override { return TFrmBase::Create<TfrmRadio>(nullptr); }
    // 1 selects the feminine words, as in "la Radio" and "Nueva radio"; wordsByGender() covers the
    // other values.
    int Gender() const override { return 1; }
    QString ItemName() const override { return QStringLiteral("Radio"); }
    QString TableName() const override { return QStringLiteral("Radios"); }
    void GetColumns(TColumnDefinitionArray &Defs) const override
    {
        // The order matters: the catalog query selects ID first, so nombre becomes column 1, which
        // catalogSearchUsesHaving() reads.
        AddColumnDefinition(Defs, QStringLiteral("nombre"), QStringLiteral("Radio"), TColumnDefinition::kText, 120,
                            true);
        AddColumnDefinition(Defs, QStringLiteral("Ciudad"), QStringLiteral("Ciudad"), TColumnDefinition::kText, 80,
                            true);
    }
};

const TfrmRadioClass radioClass;
const TFrmItemClass &TfrmRadio::ItemClass() const { return radioClass; }

// Collects the first column of the dialog's query in row order, so the lists it is compared with
// must follow the query's ORDER BY.
QStringList similarNamesOf(TfrmNombresParecidos *dialog)
{
    QStringList names;
    const DataSet *data = dialog->qryParecidos();
    for (int row = 0; row < data->recordCount(); ++row)
        names << data->value(row, 0).toString();
    return names;
}

}  // namespace

class TestItemMySql : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs initTestCase() and cleanupTestCase() once, and init() and cleanup() around each
    // test and each of its data rows. Tests run in the order declared here.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void similarNames_data();
    void similarNames();
    void escapeCountsAsNoAndSiSaves();
    void emptyNameAsksNothing();
    void exactNameSkipsTheSimilarCheck();
    void similarNamesHaveAltKeysAndOneTabStop();
    void catalogSearchUsesHaving_data();
    void catalogSearchUsesHaving();
    void editStoresTextLiterallyAndStampsIt();
    void deleteWritesItsActivityRow();
    void wordsByGender_data();
    void wordsByGender();

private:
    int idOf(const QString &nombre);
    QStringList activity();

    std::unique_ptr<QTemporaryDir> appDir_;
    // Owns the connection. init() hands out only the raw pointer as the default connection, and
    // cleanup() withdraws it, so it is no longer the default when cleanupTestCase() closes it.
    std::unique_ptr<NvkConnection> connection_;
    TestPrompts *prompts_ = nullptr;
    // Passed to the WhenModal() calls, and checked after each test in cleanup().
    bool missed_ = false;
};

void TestItemMySql::initTestCase()
{
    // Sends QStandardPaths to Qt's test locations, so the run does not touch the user's own files
    // there.
    QStandardPaths::setTestModeEnabled(true);
    REQUIRE_MYSQL(server);
    appDir_ = TestEnvironment::useTemporaryAppDir();
    TestEnvironment::writeMySqlSettings(server);
    {
        // The test database may not exist yet, so this connection opens the server's own "mysql"
        // database. It lives only for this block.
        const auto admin = NuevaConeccion(server.host, QStringLiteral("mysql"), server.user, server.password);
        QVERIFY(admin);
        // Removes what an interrupted earlier run may have left, since CREATE DATABASE would fail
        // on an existing one.
        EjecutaSQL(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + IdentificadorMySQL(kDatabase));
        EjecutaSQL(admin.get(), QStringLiteral("CREATE DATABASE ") + IdentificadorMySQL(kDatabase));
    }
    connection_ = NuevaConeccion(server.host, kDatabase, server.user, server.password);
    QVERIFY(connection_);
    // TS starts as NULL, which lets the tests see that a save has stamped it. Borrado defaults to
    // 0, the value that the similar-name condition asks for.
    EjecutaSQL(connection_.get(),
               QStringLiteral("CREATE TABLE Radios (ID INT AUTO_INCREMENT PRIMARY KEY, "
                              "nombre VARCHAR(50) NOT NULL DEFAULT '', Ciudad VARCHAR(50) NOT NULL DEFAULT '', "
                              "Extra TEXT, Borrado INT NOT NULL DEFAULT 0, TS DATETIME NULL)"));
}

void TestItemMySql::init()
{
    SetDebugMode(false);
    SetDefaultConnection(connection_.get());
    prompts_ = TestPrompts::install();
    missed_ = false;
    // Only Radios is emptied here. ActivityLog rows pile up during the run, so
    // escapeCountsAsNoAndSiSaves(), which compares the whole log, must stay the first test that
    // writes to it. DELETE does not restart AUTO_INCREMENT either, so tests look up ids by name.
    EjecutaSQL(connection_.get(), QStringLiteral("DELETE FROM Radios"));
    // The backslashes are halved twice, by C++ and by MySQL: the last row is stored as
    // C:\Radios\Norte, and O\\'Brien as O'Brien. "Uno Borrada" contains "Uno" but has Borrado = 1,
    // so it must not be offered as a similar name.
    for (const QString &values :
         {QStringLiteral("'Radio Uno', 'Puebla', 0"), QStringLiteral("'Radio Dos', 'Toluca', 0"),
          QStringLiteral("'Radio O\\'Brien', 'Leon', 0"), QStringLiteral("'Uno Borrada', '', 1"),
          QStringLiteral("'C:\\\\Radios\\\\Norte', '', 0")})
        EjecutaSQL(connection_.get(),
                   QStringLiteral("INSERT INTO Radios (nombre, Ciudad, Borrado) VALUES (%1)").arg(values));
}

void TestItemMySql::cleanup()
{
    // If a window never opened, the checks in its callback never ran, so the test must not count
    // as passed.
    QVERIFY2(!missed_, "an expected modal window never appeared");
    SetDefaultConnection(nullptr);
}

void TestItemMySql::cleanupTestCase()
{
    // The connection is null when initTestCase() was skipped or failed early, as this function
    // runs even then.
    if (connection_)
        EjecutaSQL(connection_.get(), QStringLiteral("DROP DATABASE IF EXISTS ") + IdentificadorMySQL(kDatabase));
    connection_.reset();
    appDir_.reset();
}

// Finds a row by its exact name and returns -1 if there is none. It does not look at Borrado, so
// -1 means that the row is gone from the table and not merely marked.
int TestItemMySql::idOf(const QString &nombre)
{
    const auto query =
        AbreQry(connection_.get(), QStringLiteral("SELECT ID FROM Radios WHERE nombre = %1").arg(CadenaMySQL(nombre)));
    return query->isEmpty() ? -1 : query->fieldValue(0).toInt();
}

QStringList TestItemMySql::activity()
{
    QStringList lines;
    const auto query =
        AbreQry(connection_.get(), QStringLiteral("SELECT Accion, Objeto, IDObjeto FROM ActivityLog ORDER BY ID"));
    // Each log row becomes one string such as "Nuevo TfrmRadio ID: 6 (Uno)|Radios|6". The three
    // values go into one arg() call, so a percent sign inside a value is not taken for a
    // placeholder.
    for (query->first(); !query->eof(); query->next())
        lines << QStringLiteral("%1|%2|%3")
                     .arg(query->value(QStringLiteral("Accion")).toString(),
                          query->value(QStringLiteral("Objeto")).toString(),
                          query->value(QStringLiteral("IDObjeto")).toString());
    return lines;
}

void TestItemMySql::similarNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("contained in a longer name") << "Uno" << QStringList{QStringLiteral("Radio Uno")};
    // LIKE finds nothing here; the match comes from SOUNDEX, where t and d share a code, so "Ratio
    // Dos" and "Radio Dos" give the same value.
    QTest::newRow("sounds alike") << "Ratio Dos" << QStringList{QStringLiteral("Radio Dos")};
    QTest::newRow("a quote, literally") << "O'Brien" << QStringList{QStringLiteral("Radio O'Brien")};
    // If only the quote were doubled, the backslash would escape the first of the pair, the second
    // would end the literal, and OR 1=1 would match the other rows. An empty result shows that the
    // whole text was compared as a name.
    QTest::newRow("a quote after a backslash stays text") << "\\' OR 1=1 -- " << QStringList{};
    QTest::newRow("nothing alike") << "Xilofono" << QStringList{};
}

void TestItemMySql::similarNames()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    const auto dialog = TFrmBase::Create<TfrmNombresParecidos>(nullptr);
    dialog->SetConnection(connection_.get());
    dialog->SetExtraCondition(QStringLiteral("Borrado = 0"));
    dialog->SetSearchField(QStringLiteral("nombre"));
    dialog->SetSearchTable(QStringLiteral("Radios"));
    // The name is set last. The results are read straight afterwards, with no separate call to
    // open the query.
    dialog->SetSearchName(name);
    QCOMPARE(similarNamesOf(dialog.get()), expected);
    QCOMPARE(dialog->HasSimilarNames(), !expected.isEmpty());
    // The parentheses make Borrado = 0 apply to both alternatives; without them AND would bind to
    // the SOUNDEX test alone and deleted names could match by LIKE. Both literals go into one
    // arg() call, because the first contains percent signs.
    QCOMPARE(dialog->qryParecidos()->sql(),
             QStringLiteral("SELECT nombre as Nombre \r\nFROM Radios \r\nWHERE (nombre LIKE %1\r\n"
                            "      OR SOUNDEX(%2) = SOUNDEX(nombre))\r\n      AND Borrado = 0\r\nORDER BY nombre ")
                 .arg(CadenaMySQL(QLatin1Char('%') + name + QLatin1Char('%')), CadenaMySQL(name)));
}

void TestItemMySql::escapeCountsAsNoAndSiSaves()
{
    int dialogs = 0;
    bool editorStayedOpen = false;
    // The callback is registered before NewItem(), which returns only after the editor has closed.
    // The inner callbacks follow the same rule: each is set before the actOK() that opens its
    // dialog.
    WhenModal<TfrmRadio>(
        [&](TfrmRadio *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Nueva radio"));
            QTest::keyClicks(editor->edNombre, QStringLiteral("Uno"));
            QTest::keyClicks(editor->edCiudad, QStringLiteral("Puebla"));
            // First "&No" by Escape: back to the editor, silently.
            WhenModal<TfrmNombresParecidos>(
                [&](TfrmNombresParecidos *dialog) {
                    ++dialogs;
                    QCOMPARE(dialog->windowTitle(), QStringLiteral("Posibles Radios repetidas."));
                    QCOMPARE(
                        dialog->lblMensaje()->text(),
                        QStringLiteral("Se encontraron las siguientes Radios con nombres parecidos, ¿Aún así desea "
                                       "agregar una nueva?"));
                    QCOMPARE(dialog->btnAceptar()->text(), QStringLiteral("&Si"));
                    QCOMPARE(dialog->btnCancelar()->text(), QStringLiteral("&No"));
                    auto *columns = dialog->cxgCatalog()->findChild<TGridColumns *>();
                    QVERIFY(columns);
                    QCOMPARE(columns->Caption(0), QStringLiteral("Radios"));
                    QCOMPARE(similarNamesOf(dialog), QStringList{QStringLiteral("Radio Uno")});
                    // A picture of the dialog is saved only if this environment variable names a
                    // folder.
                    if (const QString shots = qEnvironmentVariable("FIDELOS_SCREENSHOTS"); !shots.isEmpty())
                        dialog->grab().save(shots + QStringLiteral("/parecidos.png"));
                    QTest::keyClick(dialog, Qt::Key_Escape);
                },
                &missed_);
            editor->actOK()->trigger();
            // Noted here and checked after NewItem(), because a failing QVERIFY inside the
            // callback would leave only the callback and not the test.
            editorStayedOpen = editor->isVisible();
            // Then "&Si": the record is saved.
            WhenModal<TfrmNombresParecidos>(
                [&](TfrmNombresParecidos *dialog) {
                    ++dialogs;
                    dialog->btnAceptar()->click();
                },
                &missed_);
            editor->actOK()->trigger();
        },
        &missed_);
    const int key = radioClass.NewItem({});
    QVERIFY(editorStayedOpen);
    // Two dialogs for two presses of OK: the first "&No" is not remembered, so the same name is
    // asked about again.
    QCOMPARE(dialogs, 2);
    QVERIFY(prompts_->shown.isEmpty());
    // NewItem() returns the ID of the new row, which must be the one found by name.
    QCOMPARE(key, idOf(QStringLiteral("Uno")));
    QVERIFY(key > 0);
    const auto row = AbreQry(connection_.get(), QStringLiteral("SELECT Ciudad, TS FROM Radios WHERE ID = %1").arg(key));
    QCOMPARE(row->value(QStringLiteral("Ciudad")).toString(), QStringLiteral("Puebla"));
    QVERIFY(!row->value(QStringLiteral("TS")).isNull());
    // Here arg() replaces both %1 with the same key. This compares the complete log, so the save
    // must have written exactly one row.
    QCOMPARE(activity(), QStringList{QStringLiteral("Nuevo TfrmRadio ID: %1 (Uno)|Radios|%1").arg(key)});
}

void TestItemMySql::emptyNameAsksNothing()
{
    // An empty name has to be caught before the search, since LIKE '%%' would match every name in
    // the table.
    QVERIFY(!AskSimilarNames(QString(), QStringLiteral("Radios"), connection_.get(), QStringLiteral("Borrado = 0"),
                             true, QStringLiteral("nombre"), QStringLiteral("Radios")));
    // A name that is not empty but resembles nothing gives false as well, with no dialog to
    // answer.
    QVERIFY(!AskSimilarNames(QStringLiteral("Xilofono"), QStringLiteral("Radios"), connection_.get(),
                             QStringLiteral("Borrado = 0"), true, QStringLiteral("nombre"), QStringLiteral("Radios")));
    // The dialog by itself keeps the same rule: with an empty name, it neither builds SQL nor
    // opens the query. No connection is set here.
    const auto dialog = TFrmBase::Create<TfrmNombresParecidos>(nullptr);
    dialog->SetSearchTable(QStringLiteral("Radios"));
    dialog->SetSearchName(QString());
    QVERIFY(!dialog->qryParecidos()->isActive());
    QVERIFY(dialog->qryParecidos()->sql().isEmpty());
}

// "Si" and "No" each have an Alt key; the list of similar names is one Tab stop before them.
void TestItemMySql::similarNamesHaveAltKeysAndOneTabStop()
{
    const auto dialog = TFrmBase::Create<TfrmNombresParecidos>(nullptr);
    dialog->SetConnection(connection_.get());
    dialog->SetExtraCondition(QStringLiteral("Borrado = 0"));
    dialog->SetSearchField(QStringLiteral("nombre"));
    dialog->SetSearchTable(QStringLiteral("Radios"));
    dialog->SetSearchName(QStringLiteral("Uno"));
    QVERIFY(dialog->HasSimilarNames());
    dialog->show();
    // Qt reports a focus widget only for the active window, so the dialog must be active before
    // keys are sent and focus is compared.
    QApplication::setActiveWindow(dialog.get());
    QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    const QStringList faults = ShortcutCheck::Faults(dialog.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    auto *grid = dialog->findChild<TNvkDBGrid *>(QStringLiteral("cxgCatalog"));
    // Tab must leave the grid at once instead of moving between its cells, and Shift+Tab from the
    // button must come back to it.
    grid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), dialog->btnAceptar());
    QTest::keyClick(dialog->btnAceptar(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), grid);
}

void TestItemMySql::exactNameSkipsTheSimilarCheck()
{
    // An exact duplicate is refused by its reason; the similar-name dialog is not shown for it.
    bool stayedOpen = false;
    WhenModal<TfrmRadio>(
        [&](TfrmRadio *editor) {
            QTest::keyClicks(editor->edNombre, QStringLiteral("Radio O'Brien"));
            editor->actOK()->trigger();
            stayedOpen = editor->isVisible();
            // The refused save leaves the editor open, so it has to be cancelled or NewItem()
            // would not return.
            editor->actCancel()->trigger();
        },
        &missed_);
    // Cancelling gives -1 in place of a key.
    QCOMPARE(radioClass.NewItem({}), -1);
    QVERIFY(stayedOpen);
    // The reason shows the name in lower case and with its quote doubled, unlike the text that was
    // typed.
    QCOMPARE(prompts_->texts(),
             QStringList{QStringLiteral("No es posible guardar la Radio por las siguientes causas:\r\n\r\n"
                                        "- Ya existe la radio 'radio o''brien'.")});
}

void TestItemMySql::catalogSearchUsesHaving_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a quote") << "O'Brien" << QStringList{QStringLiteral("Radio O'Brien")};
    QTest::newRow("a backslash before a quote") << "\\' OR 1=1 -- " << QStringList{};
    // Typed in lower case and found in Ciudad, not in nombre: the search covers both columns and
    // ignores case. The list still holds the radio's name.
    QTest::newRow("a city") << "toluca" << QStringList{QStringLiteral("Radio Dos")};
}

void TestItemMySql::catalogSearchUsesHaving()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const auto catalog = TFrmBase::Create<TFrmCatalogGrid>(nullptr, &radioClass, QString(), true, nullptr);
    catalog->edBuscarCatalogo()->setText(text);
    catalog->actBuscar()->trigger();
    const QString sql = catalog->qryCatalog()->sql();
    // The typed text stands between percent signs inside one quoted literal, so it matches
    // anywhere in a value. ID is the first column compared.
    QVERIFY(sql.contains(
        QStringLiteral("\r\nHAVING (ID LIKE %1) OR\r\n").arg(CadenaMySQL(QLatin1Char('%') + text + QLatin1Char('%')))));
    QVERIFY(sql.startsWith(QStringLiteral("SELECT DISTINCT ID,\r\n")));
    QStringList names;
    // Column 0 is the ID, so the name is in column 1.
    for (int row = 0; row < catalog->qryCatalog()->recordCount(); ++row)
        names << catalog->qryCatalog()->value(row, 1).toString();
    QCOMPARE(names, expected);
}

void TestItemMySql::editStoresTextLiterallyAndStampsIt()
{
    int id = idOf(QStringLiteral("Radio Uno"));
    // Holds a backslash, an apostrophe and double quotes, the characters that quoting for MySQL
    // has to preserve.
    const QString city = QStringLiteral("C:\\Ciudad's \"x\"");
    WhenModal<TfrmRadio>(
        [&](TfrmRadio *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Editando Radio: Radio Uno"));
            // Selecting everything first makes the typed city replace "Puebla" instead of being
            // added to it.
            editor->edCiudad->selectAll();
            QTest::keyClicks(editor->edCiudad, city);
            editor->actOK()->trigger();
        },
        &missed_);
    // The name is left unchanged, so no similar-name dialog is expected and no callback is set for
    // one.
    QVERIFY(radioClass.EditItem(id, {}));
    QCOMPARE(id, idOf(QStringLiteral("Radio Uno")));
    const auto row = AbreQry(connection_.get(), QStringLiteral("SELECT Ciudad, TS FROM Radios WHERE ID = %1").arg(id));
    QCOMPARE(row->value(QStringLiteral("Ciudad")).toString(), city);
    // init() inserts its rows without TS, so a value here can only come from this save.
    QVERIFY(!row->value(QStringLiteral("TS")).isNull());
    // Looks for one row instead of comparing the whole log, which still holds rows from earlier
    // tests.
    QVERIFY(activity().contains(QStringLiteral("Editar TfrmRadio ID = %1 (Radio Uno)|Radios|%1").arg(id)));
}

void TestItemMySql::deleteWritesItsActivityRow()
{
    const int id = idOf(QStringLiteral("Radio Dos"));
    // The answer has to be queued before DeleteItem() asks its question.
    prompts_->answer(int(Prompts::mrYes));
    QStringList errors;
    QVERIFY(radioClass.DeleteItem(id, &errors, true, true));
    QVERIFY(errors.isEmpty());
    QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("¿Está seguro de querer borrar la Radio: Radio Dos?")});
    QCOMPARE(idOf(QStringLiteral("Radio Dos")), -1);
    QVERIFY(activity().contains(QStringLiteral("Borrar TfrmRadio ID: %1 (Radio Dos)|Radios|%1").arg(id)));

    // A failing DELETE comes back as a reason (shown when asked to).
    class TBrokenClass : public TfrmRadioClass {
    public:
        // The table does not exist, so the DELETE fails on the server. The empty NameField() below
        // removes the name from the question, which then ends in "la Radio?" where the earlier one
        // had "la Radio: Radio Dos?".
        QString TableName() const override { return QStringLiteral("NoExiste"); }
        QString NameField() const override { return QString(); }
    } broken;
    // Drops the prompts of the first deletion, so the count of two below covers only this one: the
    // question, then the reasons.
    prompts_->clear();
    prompts_->answer(int(Prompts::mrYes));
    QVERIFY(!broken.DeleteItem(1, &errors, true, true));
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors[0].startsWith(QStringLiteral("EDatabaseError: ")));
    QCOMPARE(prompts_->shown.size(), 2);
    QCOMPARE(prompts_->shown[0].text, QStringLiteral("¿Está seguro de querer borrar la Radio?"));
    // The message box shows the error after FormateaMensaje(), while the list returned to the
    // caller keeps the raw text.
    QCOMPARE(prompts_->shown[1].text,
             QStringLiteral("No fué posible borrar la Radio por las siguientes razones:\r\n\r\n")
                 + FormateaMensaje(errors[0]));
}

void TestItemMySql::wordsByGender_data()
{
    QTest::addColumn<int>("gender");
    QTest::addColumn<QString>("definite");
    QTest::addColumn<QString>("indefinite");
    QTest::addColumn<QString>("newWord");
    QTest::addColumn<QString>("none");
    QTest::newRow("masculine") << 0 << "el Radio"
                               << "un Radio"
                               << "nuevo"
                               << "ninguno seleccionado";
    QTest::newRow("feminine") << 1 << "la Radio"
                              << "una Radio"
                              << "nueva"
                              << "ninguna seleccionada";
    // A value other than 0 or 1 gives no article and no words, but the blank before the name
    // remains: " Radio".
    QTest::newRow("any other") << 2 << " Radio"
                               << " Radio"
                               << ""
                               << "";
}

void TestItemMySql::wordsByGender()
{
    QFETCH(int, gender);
    QFETCH(QString, definite);
    QFETCH(QString, indefinite);
    QFETCH(QString, newWord);
    QFETCH(QString, none);
    // Overrides only the gender, so a difference between the rows can come from nothing else.
    class TGendered : public TfrmRadioClass {
    public:
        explicit TGendered(int g) : g_(g) {}
        int Gender() const override { return g_; }
        int g_;
    } itemClass(gender);
    QCOMPARE(itemClass.DefinitePhrase(), definite);
    QCOMPARE(itemClass.IndefinitePhrase(), indefinite);
    QCOMPARE(itemClass.NewWord(), newWord);
    QCOMPARE(itemClass.NoneSelectedText(), none);
    // The plural and the caption do not depend on gender, so the expected text is the same in each
    // row.
    QCOMPARE(itemClass.ItemPluralName(), QStringLiteral("Radios"));
    QCOMPARE(itemClass.CatalogCaption(), QStringLiteral("Radios"));
    // Editing names a known record and takes the definite phrase, "editar la Radio"; creating
    // takes the indefinite one, "agregar una Radio".
    QCOMPARE(itemClass.EditErrorHeading(),
             QStringLiteral("No es posible editar %1 por las siguientes causas:").arg(definite));
    QCOMPARE(itemClass.CreateErrorHeading(),
             QStringLiteral("No es posible agregar %1 por las siguientes causas:").arg(indefinite));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(TestItemMySql)
#include "tst_ItemMySql.moc"

// The Estaciones catalog and editor on a copy of the delivered Config.db, used through the windows: the
// catalog's query and search, new, edit, show and delete with their messages, validation, saving in a
// transaction, folders, F5 and "Buscar", the debug key column, stored layouts, printing to PDF, export
// to .xls, cell hints, the filter check box, permissions, Enter and double click, and the shell's
// MuestraEstaciones.

#include "XlsReader.h"
#include "common/LayoutCheck.h"
#include "common/ModalWindows.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "db/ItemQuery.h"
#include "db/NvkDBUtils.h"
#include "forms/CatalogGridFrm.h"
#include "forms/EstacionFrm.h"
#include "forms/GridColumns.h"
#include "forms/GridPrinter.h"
#include "forms/NvkDBGrid.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "reports/FidelosFrm.h"
#include "shell/FidelosMainFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTimeZone>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

namespace {

// Line ending of the SQL text the catalog builds, which catalogListsEstaciones() compares
// character by character.
const QString kCrLf = QStringLiteral("\r\n");
// Start of the message a refused save shows. It ends in a blank line, and each reason follows on a
// line of its own beginning with "- ", so the expected texts below are built as kHeading plus
// those lines.
const QString kHeading = QStringLiteral("No es posible guardar la estación por las siguientes causas:\r\n\r\n");

// An Estación editor whose save fails once the record is written, before the commit.
class TFailingEstacion : public TfrmEstacion {
    Q_OBJECT

public:
    // Passes the creation token through to the base, so the editor is built by TFrmBase::Create
    // like any other form.
    TFailingEstacion(Creation creation, QWidget *Owner) : TfrmEstacion(creation, Owner) {}
    const TFrmItemClass &ItemClass() const override;

protected:
    // Throws after the INSERT has run, which makes the rollback observable: if the error came
    // earlier there would be nothing to undo. The tests compare this text literally as the message
    // of the exception.
    void AfterSave() override { throw EDatabaseError(QStringLiteral("falla a propósito")); }
};

// Item class that differs from the real one only in its name and in the editor it creates. Query,
// captions and columns are inherited, so a catalog opened with it lists the same records and fails
// just when saving.
class TFailingEstacionClass : public TfrmEstacionClass {
public:
    QString ClassName() const override { return QStringLiteral("TFailingEstacion"); }
    std::unique_ptr<TFrmItem> CreateEditor() const override { return TFrmBase::Create<TFailingEstacion>(nullptr); }
};

// The order here matters: CreateEditor() needs TFailingEstacion complete, and ItemClass() needs
// this object, so ItemClass() is only declared in the editor and defined after both. The catalogs
// receive the object's address, so it has to outlive them, which a namespace-level constant does.
const TFailingEstacionClass failingClass;
const TFrmItemClass &TFailingEstacion::ItemClass() const { return failingClass; }

// Estaciones listed with a filter, a hint column and fewer permissions.
class TRestrictedEstacionClass : public TfrmEstacionClass {
public:
    // Of the records init() inserts, only Radio Uno has this CabinaIP, so the filter leaves one of
    // the three listed records.
    QString FilterText() const override { return QStringLiteral("CabinaIP = 'cabina-1'"); }
    QString FilterCaption() const override { return QStringLiteral("Solo cabina 1"); }
    bool CanCreate() const override { return false; }
    bool CanPrint() const override { return false; }
    // Takes the normal columns first and appends one, so the field positions of the normal columns
    // stay the same as in the unrestricted catalog.
    void GetColumns(TColumnDefinitionArray &Defs) const override
    {
        TfrmEstacionClass::GetColumns(Defs);
        // The alias ties the column to its field: Nombre_HINT holds the hint shown over Nombre.
        // For Radio Uno it gives "Cabina: cabina-1". cellHints() checks that the column itself
        // stays hidden and that its text appears as the tooltip.
        AddColumnDefinition(Defs, QStringLiteral("'Cabina: ' || CabinaIP as Nombre_HINT"), QStringLiteral("Pista"),
                            TColumnDefinition::kText, 50, true);
    }
};

// Passed to openCatalog() by address in the tests of hints and permissions; like failingClass it
// must live longer than the catalogs using it.
const TRestrictedEstacionClass restrictedClass;

// Indentation for the expected SQL, where continued lines are aligned under the first item of
// their clause.
QString spaces(int count) { return QString(count, QLatin1Char(' ')); }

// Shows a form and waits until it is the active window, since focus and key handling depend on
// that. A QVERIFY that fails here marks the test as failed but returns only from this helper, so
// the caller goes on.
void showActive(QWidget *form)
{
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// Captions of the visible columns, in screen order.
QStringList visibleCaptions(const TFrmCatalogGrid *catalog)
{
    // Walks visual positions and translates each to its logical index, because the captions are
    // stored by logical index while the user may have moved the columns. The result therefore
    // shows a changed order, which the layout tests rely on.
    QStringList captions;
    const QHeaderView *header = catalog->cxgCatalog()->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            captions << catalog->Columns()->Caption(logical);
    }
    return captions;
}

// The values of one field in the rows the grid shows, sorted.
QStringList shownValues(const TFrmCatalogGrid *catalog, const QString &field)
{
    // A row hidden by the grid is still in the data set, so the data set alone would count too
    // many. Row numbers of data set and grid are taken as the same. The values are sorted to keep
    // the expectations independent of the order in which the query returns them.
    QStringList values;
    const DataSet *data = catalog->qryCatalog();
    const int column = data->fieldIndex(field);
    for (int row = 0; row < data->recordCount(); ++row) {
        if (!catalog->cxgCatalog()->isRowHidden(row))
            values << data->value(row, column).toString();
    }
    values.sort();
    return values;
}

// Makes the record with this name the current one, which Editar, Mostrar and Borrar then act on. A
// name that is not found fails the test, though only this helper returns early.
void selectRecord(TFrmCatalogGrid *catalog, const QString &name)
{
    QVERIFY(catalog->Locate(QStringLiteral("Nombre"), name));
}

// Runs a command line tool and answers its standard output. A tool that cannot start, takes over
// 60 seconds or exits with a code other than 0 gives a text such as "<pdfinfo failed: ...>"
// instead, so the caller's check on the content fails and prints the reason.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Each test slot runs between its own init() and cleanup(), so it starts from a fresh database
// with the same four records and leaves none of its changes there. Tests open real windows and act
// on them with keys and actions. A modal window blocks the call that opens it, so its handler is
// registered beforehand through WhenModal or EveryModal.
class TestCatalogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void catalogListsEstaciones();
    void searchIsLiteral_data();
    void searchIsLiteral();
    void fixedFilterJoinsTheConditions();
    void newEstacion();
    void folderEndings_data();
    void folderEndings();
    void legalIdentityAndTimeZone_data();
    void legalIdentityAndTimeZone();
    void cancelledFolderBrowserKeepsTheField();
    void nameWithQuotesIsStoredLiterally();
    void validationReasons_data();
    void validationReasons();
    void editKeepsOrRefusesTheName();
    void showIsReadOnly();
    void deleteAsksAndRefocusesTheRow();
    void deleteAnsweredNoKeepsTheRecord();
    void deleteOfAMissingKeyDeletesNothing();
    void failingSaveRollsBack();
    void failingSaveInDebugModeReachesTheErrorHandler();
    void f5RefreshesAndBuscarRebuilds();
    void debugModeShowsTheKeyColumn();
    void ajustarColumnasFitsTheContent();
    void layoutsAreStoredPerEditorClass();
    void restaurarColumnasForgetsTheLayout();
    void printedList();
    void printPreviewOpens();
    void exportToExcel();
    void exportCancelledWritesNothing();
    void cellHints();
    void filterCheckBoxAndPermissions();
    void enterAndDoubleClickEditOnce();
    void enterReleaseActsOnlyAfterItsPress_data();
    void editorOpensOnItsFirstField_data();
    void observacionesNeedTheirColumn();
    void editorOpensOnItsFirstField();
    void enterReleaseActsOnlyAfterItsPress();
    void openCatalogIsModal();
    void shellMuestraEstaciones();
    void windowsShowTheirContentUnclipped();
    void everyButtonHasItsOwnAltKey();
    void windowsWholeAtTheirSizes_data();
    void windowsWholeAtTheirSizes();

private:
    int insertEstacion(const QString &nombre, const QString &cabina = QString(), const QString &grabex = QString(),
                       const QString &guardar = QString(), int borrado = 0);
    QVariant field(int id, const QString &column);
    int countWhere(const QString &condition);
    int idOf(const QString &nombre);
    // The default item class is the real one. The fixed filter is raw SQL that becomes a condition
    // of the query; an empty one adds none.
    std::unique_ptr<TFrmCatalogGrid> openCatalog(const TFrmItemClass *itemClass = &TfrmEstacion::Class(),
                                                 const QString &fixedFilter = QString());
    // Opens a new Estación through the catalog, types its fields and presses OK (then Cancel when the
    // editor stays open). Answers the window's caption before typing.
    QString newThroughEditor(TFrmCatalogGrid *catalog, const QString &nombre, const QString &cabina,
                             const QString &grabex, const QString &fidelos, bool *stayedOpen = nullptr);

    // Holds the application directory of the running test, including its Config.db. Declared
    // before config_, so that the connection is destroyed first when the members go.
    std::unique_ptr<QTemporaryDir> appDir_;
    // The one connection shared by the windows, as the default connection, and by the test's own
    // queries. Both therefore see the same data without a second connection to the file.
    std::unique_ptr<NvkConnection> config_;
    // Records the message boxes and file or folder dialogs shown, and gives them the answers
    // queued with answer(). It is installed anew by init(), and cleanup() does not delete it.
    TestPrompts *prompts_ = nullptr;
    // WhenModal gets the address of this flag and reports through it that the awaited window did
    // not open. Without it, the checks inside a handler that never ran would be skipped unnoticed.
    bool missed_ = false;
};

// Runs once, before the first init(), so that paths taken from QStandardPaths point to its test
// locations and not to the user's own.
void TestCatalogs::initTestCase() { QStandardPaths::setTestModeEnabled(true); }

// Builds the state that every test starts from. The order matters: the application directory has
// to exist before the database is copied into it, and the connection has to be the default one
// before any window is opened.
void TestCatalogs::init()
{
    // Debug mode and the clock are global, so a test that changed them and stopped early could
    // otherwise affect the next one.
    SetDebugMode(false);
    AppContext::setNowProvider({});
    appDir_ = TestEnvironment::useTemporaryAppDir();
    const QString database = AppContext::appDir() + QStringLiteral("Config.db");
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Config.db"), database));
    // QFile::copy also carries over the permissions. A read-only Config.db beside the test program
    // would give a copy on which the INSERTs below fail.
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    config_ = std::make_unique<NvkConnection>();
    config_->setProtocol(QStringLiteral("sqlite-3"));
    config_->setDatabase(database);
    config_->connect();
    SetDefaultConnection(config_.get());
    prompts_ = TestPrompts::install();
    // Stored column layouts live in QSettings, outside the temporary directory, and would pass
    // from one test to the next. Every test must start with the default columns.
    QSettings(QStringLiteral("NORVIK"), NombreProducto()).remove(QStringLiteral("CONFVISUAL"));
    missed_ = false;

    // Three records the catalog lists and, last, one marked as deleted. The counts in the tests
    // follow from this: 3 rows in a fresh catalog, 4 rows in the table. Each record has its own
    // cabina, and one name holds a quote.
    insertEstacion(QStringLiteral("Radio Uno"), QStringLiteral("cabina-1"), QStringLiteral("/grabex/uno/"),
                   QStringLiteral("/fidelos/uno/"));
    insertEstacion(QStringLiteral("Radio Dos"), QStringLiteral("cabina-2"), QStringLiteral("/grabex/dos/"),
                   QStringLiteral("/fidelos/dos/"));
    insertEstacion(QStringLiteral("Radio O'Brien"), QStringLiteral("192.168.1.7"), QStringLiteral("/grabex/ob/"),
                   QStringLiteral("/fidelos/ob/"));
    insertEstacion(QStringLiteral("Borrada"), QStringLiteral("cabina-9"), QString(), QString(), 1);
}

// Undoes init() in reverse order after each test, and turns a modal window that never appeared
// into a failure of that test.
void TestCatalogs::cleanup()
{
    QVERIFY2(!missed_, "an expected modal window never appeared");
    SetDebugMode(false);
    AppContext::setNowProvider({});
    // Withdrawn before the connection is destroyed, so that the default connection never points to
    // a deleted object.
    SetDefaultConnection(nullptr);
    // Closed before the directory is removed, because the database file lies inside it.
    config_.reset();
    appDir_.reset();
}

// Writes a record directly, past the editor and its validation, which lets tests create records
// the editor would refuse, such as one without a name. Answers the new record's ID.
int TestCatalogs::insertEstacion(const QString &nombre, const QString &cabina, const QString &grabex,
                                 const QString &guardar, int borrado)
{
    // The four strings enter in a single arg() call, so a marker inside one value is not filled
    // with another. The last arg() fills the lowest marker left, %5, and for that reason the
    // values must not themselves contain something like %1.
    EjecutaSQL(config_.get(),
               QStringLiteral("INSERT INTO Estaciones (Nombre, CabinaIP, RutaGrabex, RutaGuardar, Borrado) "
                              "VALUES (%1, %2, %3, %4, %5)")
                   .arg(CadenaSQL(nombre), CadenaSQL(cabina), CadenaSQL(grabex), CadenaSQL(guardar))
                   .arg(borrado));
    // SQLite keeps this value per connection, so it has to be asked on the connection that ran the
    // INSERT, before another one follows.
    return AbreQry(config_.get(), QStringLiteral("SELECT last_insert_rowid()"))->fieldValue(0).toInt();
}

// Reads one column of a record from the database itself, not from the catalog's rows. The column
// name is put into the SQL as it is. An invalid QVariant means that there is no such record, which
// deleteAsksAndRefocusesTheRow() uses to prove a deletion.
QVariant TestCatalogs::field(int id, const QString &column)
{
    const auto query =
        AbreQry(config_.get(), QStringLiteral("SELECT %1 FROM Estaciones WHERE ID = %2").arg(column).arg(id));
    return query->isEmpty() ? QVariant() : query->fieldValue(0);
}

// The condition is raw SQL appended after WHERE. "1 = 1" counts the whole table, including records
// marked as deleted, and so shows whether any row was added or lost.
int TestCatalogs::countWhere(const QString &condition)
{
    return AbreQry(config_.get(), QStringLiteral("SELECT COUNT(*) FROM Estaciones WHERE ") + condition)
        ->fieldValue(0)
        .toInt();
}

// Looks in the whole table, deleted records included, and answers -1 when the name does not exist.
// Tests use that -1 to show that nothing was saved. With several matches the first row returned
// counts.
int TestCatalogs::idOf(const QString &nombre)
{
    const auto query =
        AbreQry(config_.get(), QStringLiteral("SELECT ID FROM Estaciones WHERE Nombre = %1").arg(CadenaSQL(nombre)));
    return query->isEmpty() ? -1 : query->fieldValue(0).toInt();
}

// Opens the catalog without blocking, unlike OpenCatalog(), so a test can work on it line by line.
// The caller owns the window, and it closes when the pointer goes out of scope.
std::unique_ptr<TFrmCatalogGrid> TestCatalogs::openCatalog(const TFrmItemClass *itemClass, const QString &fixedFilter)
{
    auto catalog = TFrmBase::Create<TFrmCatalogGrid>(nullptr, itemClass, fixedFilter, true, nullptr);
    showActive(catalog.get());
    return catalog;
}

QString TestCatalogs::newThroughEditor(TFrmCatalogGrid *catalog, const QString &nombre, const QString &cabina,
                                       const QString &grabex, const QString &fidelos, bool *stayedOpen)
{
    QString caption;
    // Registered before the action is triggered, since trigger() returns only after the modal
    // editor has closed. The same fact makes capturing local variables by reference valid.
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            caption = editor->windowTitle();
            QTest::keyClicks(editor->cxDBTextEdit1(), nombre);
            QTest::keyClicks(editor->cxDBTextEdit2(), cabina);
            QTest::keyClicks(editor->edRutaGrabex(), grabex);
            QTest::keyClicks(editor->edRutaFidelos(), fidelos);
            editor->actOK()->trigger();
            // Read between OK and Cancel: an editor still visible after OK means that the save was
            // refused or failed. Asked any later, the answer would be the same in both cases.
            if (stayedOpen)
                *stayedOpen = editor->isVisible();
            // An editor left open would keep trigger() below from returning, so a refused one is
            // cancelled here.
            if (editor->isVisible())
                editor->actCancel()->trigger();
        },
        &missed_);
    catalog->actNewItem()->trigger();
    return caption;
}

void TestCatalogs::catalogListsEstaciones()
{
    const auto catalog = openCatalog();
    QCOMPARE(catalog->windowTitle(), QStringLiteral("Estaciones"));
    QCOMPARE(catalog->lvlCatalog()->tabText(0), QStringLiteral("Estaciones"));
    // The 16 spaces are the length of "SELECT DISTINCT ", which puts each further field under the
    // first one.
    const QString joint = QStringLiteral(",\r\n") + spaces(16);
    // The whole query is compared, line breaks included. The condition Borrado = 0 is what keeps
    // the record Borrada out of the list that follows. The key is selected without a cast because
    // the editor and the deletion work with it.
    QCOMPARE(catalog->qryCatalog()->sql(),
             QStringLiteral("SELECT DISTINCT ID") + joint + QStringLiteral("Cast(Nombre as Char(50)) as Nombre") + joint
                 + QStringLiteral("Cast(CabinaIP as Char(50)) as CabinaIP") + joint
                 + QStringLiteral("Cast(RutaGrabex as Char(200)) as RutaGrabex") + joint
                 + QStringLiteral("Cast(RutaGuardar as Char(200)) as RutaGuardar") + kCrLf
                 + QStringLiteral("FROM Estaciones") + kCrLf + QStringLiteral("WHERE (Borrado = 0)"));
    QCOMPARE(shownValues(catalog.get(), QStringLiteral("Nombre")),
             (QStringList{QStringLiteral("Radio Dos"), QStringLiteral("Radio O'Brien"), QStringLiteral("Radio Uno")}));
    // Four captions for five fields: the key is in the query but its column is hidden outside
    // debug mode.
    QCOMPARE(visibleCaptions(catalog.get()),
             (QStringList{QStringLiteral("Estación"), QStringLiteral("Computadora"), QStringLiteral("Ruta Grabex"),
                          QStringLiteral("Ruta Guardar")}));
    // The hidden key is searched too, so a number typed in the search box can also match an ID.
    QCOMPARE(catalog->SearchFields(),
             (QStringList{QStringLiteral("ID"), QStringLiteral("Nombre"), QStringLiteral("CabinaIP"),
                          QStringLiteral("RutaGrabex"), QStringLiteral("RutaGuardar")}));
    // The name under which the column layout is stored. Its middle part comes from the item class,
    // so catalogs of different classes would not share one layout;
    // layoutsAreStoredPerEditorClass() finds this same name in the settings.
    QCOMPARE(catalog->GridStorageName(catalog->cxgCatalog()), QStringLiteral("FrmCatalogGrid-Estación-dbtvCatalog"));
    QCOMPARE(catalog->cxgCatalog()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // The buttons at 12, 99, 186 and 273, 81 x 28; Cerrar at the right.
    QCOMPARE(catalog->btnNuevo()->geometry(), QRect(12, 6, 81, 28));
    // Each button starts 87 pixels after the one before: 81 of width and a gap of 6, so 12, 99,
    // 186, 273.
    QCOMPARE(catalog->btnEditar()->x(), 99);
    QCOMPARE(catalog->btnBorrar()->x(), 186);
    QCOMPARE(catalog->btnImprimirCatalogo()->x(), 273);
    QCOMPARE(catalog->btnImprimirCatalogo()->text(), QStringLiteral("&Listado"));
    QCOMPARE(catalog->btnCerrar()->text(), QStringLiteral("&Cerrar"));
    // QRect::right() is the last pixel inside the rectangle, x + width - 1. A value of width - 9
    // therefore leaves 8 free pixels at the right edge.
    QCOMPARE(catalog->btnCerrar()->geometry().right(), catalog->pnlBotones()->width() - 9);
    // The item class here has no filter, so the check box has nothing to offer and stays hidden.
    QVERIFY(!catalog->chkFiltro()->isVisible());
    // The grid's columns fill its width.
    const QHeaderView *header = catalog->cxgCatalog()->horizontalHeader();
    // The header's length must match the viewport exactly, with neither a gap nor a horizontal
    // scroll. A hidden section has size 0 in Qt, so subtracting the key column changes nothing
    // while it is hidden.
    QCOMPARE(header->length() - header->sectionSize(0), catalog->cxgCatalog()->viewport()->width());
    // Separators are written as "-", so that one comparison covers the texts, their order and
    // their grouping.
    QStringList menu;
    for (QAction *action : catalog->mnuCatalog()->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(menu, (QStringList{QStringLiteral("&Nuevo"), QStringLiteral("&Editar"), QStringLiteral("Mostrar"),
                                QStringLiteral("&Borrar"), QStringLiteral("-"), QStringLiteral("Imprimir &Listado"),
                                QStringLiteral("Exportar a Excel"), QStringLiteral("-"),
                                QStringLiteral("Ajustar columnas"), QStringLiteral("Restaurar columnas")}));
}

// Rows of search text and the names that must remain. The texts with quotes would change the
// meaning of the query if a quote could end the literal: "' OR 1=1 --" would then list every
// record, where the expected result is none.
void TestCatalogs::searchIsLiteral_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{QStringLiteral("Radio Dos"), QStringLiteral("Radio O'Brien"), QStringLiteral("Radio Uno")};
    QTest::newRow("empty") << "" << all;
    QTest::newRow("a name") << "uno" << QStringList{QStringLiteral("Radio Uno")};
    QTest::newRow("a single quote") << "O'Brien" << QStringList{QStringLiteral("Radio O'Brien")};
    QTest::newRow("the booth computer") << "cabina-2" << QStringList{QStringLiteral("Radio Dos")};
    // Matches through RutaGuardar alone, which holds "/fidelos/" in each of the three listed
    // records.
    QTest::newRow("a folder") << "/fidelos/" << all;
    QTest::newRow("an injection attempt") << "' OR 1=1 --" << QStringList{};
    QTest::newRow("a statement after a quote") << "x'); DELETE FROM Estaciones; --" << QStringList{};
    QTest::newRow("nothing found") << "zzz" << QStringList{};
}

// Types the text, presses Enter and checks both the rows shown and the SQL that produced them.
void TestCatalogs::searchIsLiteral()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const auto catalog = openCatalog();
    catalog->edBuscarCatalogo()->setFocus();
    QTest::keyClicks(catalog->edBuscarCatalogo(), text);
    QTest::keyClick(catalog->edBuscarCatalogo(), Qt::Key_Return);
    QCOMPARE(shownValues(catalog.get(), QStringLiteral("Nombre")), expected);
    const QString sql = catalog->qryCatalog()->sql();
    QVERIFY(!sql.contains(QLatin1String("HAVING")));
    // An empty search has to leave the condition out altogether. LIKE '%%' would drop records
    // whose fields are all NULL and would cost time for nothing.
    if (text.isEmpty()) {
        QVERIFY(!sql.contains(QLatin1String("LIKE")));
    } else {
        // Each search field compared with the text as one literal, quotes doubled.
        QString quoted = text;
        // "O'Brien" has to appear in the query as '%O''Brien%', the SQL way of writing a quote
        // inside a literal.
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        // Two neighbouring fields are enough to show the pattern: the comparisons are joined by
        // OR, each on its own line, indented by the 7 characters of "WHERE (".
        QVERIFY(sql.contains(QStringLiteral("(Nombre LIKE '%") + quoted + QStringLiteral("%') OR\r\n") + spaces(7)
                             + QStringLiteral("(CabinaIP LIKE '%") + quoted + QStringLiteral("%')")));
    }
    // The table still has the four records of init(), so the DELETE typed as search text was
    // compared as text and not run.
    QCOMPARE(countWhere(QStringLiteral("1 = 1")), 4);
}

// The fixed filter comes first and the others are joined to it with AND, so it can only narrow the
// list. The 6 spaces are the length of "WHERE ". Radio Dos, the record in cabina-2, drops out and
// two remain.
void TestCatalogs::fixedFilterJoinsTheConditions()
{
    const auto catalog = openCatalog(&TfrmEstacion::Class(), QStringLiteral("CabinaIP <> 'cabina-2'"));
    QVERIFY(catalog->qryCatalog()->sql().endsWith(QStringLiteral("WHERE (CabinaIP <> 'cabina-2') AND\r\n") + spaces(6)
                                                  + QStringLiteral("(Borrado = 0)")));
    QCOMPARE(shownValues(catalog.get(), QStringLiteral("Nombre")),
             (QStringList{QStringLiteral("Radio O'Brien"), QStringLiteral("Radio Uno")}));
}

// Follows a new record from the editor to the database and back into the list. The handler copies
// the captions into local variables, because the editor is gone by the time they are compared.
void TestCatalogs::newEstacion()
{
    const auto catalog = openCatalog();
    // Queued before the editor opens, since the folder button inside it asks at once. The path has
    // no final separator on purpose; the stored one below has it.
    prompts_->answer(QStringLiteral("/srv/grabex/norte"));
    QString caption;
    QString captionAfterName;
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            caption = editor->windowTitle();
            QCOMPARE(editor->PageControl()->currentIndex(), 0);
            QCOMPARE(editor->PageControl()->tabText(0), QStringLiteral("Datos generales"));
            QCOMPARE(editor->PageControl()->tabText(1), QStringLiteral("Observaciones"));
            QTest::keyClicks(editor->cxDBTextEdit1(), QStringLiteral("Radio Norte"));
            // The caption follows the name while it is typed: "Nueva estación" without a name,
            // then "Nueva Estación: Radio Norte". It does not wait for the save.
            captionAfterName = editor->windowTitle();
            QTest::keyClicks(editor->cxDBTextEdit2(), QStringLiteral("cabina-norte"));
            editor->btnRutaGrabex()->click();
            QTest::keyClicks(editor->edRutaFidelos(), QStringLiteral("/srv/fidelos/norte/"));
            QTest::keyClicks(editor->memExtra(), QStringLiteral("Notas"));
            editor->actOK()->trigger();
        },
        &missed_);
    catalog->actNewItem()->trigger();

    QCOMPARE(caption, QStringLiteral("Nueva estación"));
    QCOMPARE(captionAfterName, QStringLiteral("Nueva Estación: Radio Norte"));
    // The folder dialog is the only prompt, which also shows that the save itself raised no
    // message.
    QCOMPARE(prompts_->shown.size(), 1);
    QCOMPARE(prompts_->shown[0].kind, QStringLiteral("folder"));
    QCOMPARE(prompts_->shown[0].caption,
             QStringLiteral("Seleccione la carpeta que contiene las grabaciones de Norvik Grabex."));
    const int id = idOf(QStringLiteral("Radio Norte"));
    QVERIFY(id > 0);
    QCOMPARE(field(id, QStringLiteral("CabinaIP")).toString(), QStringLiteral("cabina-norte"));
    // The dialog's answer "/srv/grabex/norte" gets its final separator on saving, while the typed
    // Fidelos folder already had one and gets no second.
    QCOMPARE(field(id, QStringLiteral("RutaGrabex")).toString(), QStringLiteral("/srv/grabex/norte/"));
    QCOMPARE(field(id, QStringLiteral("RutaGuardar")).toString(), QStringLiteral("/srv/fidelos/norte/"));
    QCOMPARE(field(id, QStringLiteral("Extra")).toString(), QStringLiteral("Notas"));
    QCOMPARE(field(id, QStringLiteral("Borrado")).toInt(), 0);
    // The list shows the new Estación, which is the current record.
    QCOMPARE(catalog->LastItemID(), id);
    QCOMPARE(catalog->CurrentID(), id);
    QCOMPARE(catalog->qryCatalog()->recordCount(), 4);
}

// The page "Identidad legal": what the Constancia states of the Estación. A new Estación starts in the
// machine's time zone; a zone name the machine does not know is refused.
void TestCatalogs::legalIdentityAndTimeZone_data()
{
    QTest::addColumn<QString>("typedZone");
    QTest::addColumn<QString>("storedZone");  // empty: refused
    // "<keep>" means that the test leaves the field as the editor filled it. The expected zone is
    // asked from the system when the test runs, so this row does not depend on where it runs.
    QTest::newRow("the machine's, untouched") << "<keep>" << QString::fromLatin1(QTimeZone::systemTimeZoneId());
    QTest::newRow("another zone") << "America/Merida"
                                  << "America/Merida";
    // An empty stored zone is the mark for a refusal; the test then expects a message and no
    // record.
    QTest::newRow("an unknown zone") << "Marte/Olimpo" << QString();
}

void TestCatalogs::legalIdentityAndTimeZone()
{
    QFETCH(QString, typedZone);
    QFETCH(QString, storedZone);
    const auto catalog = openCatalog();
    bool stayedOpen = false;
    QString zoneOffered;
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            QCOMPARE(editor->PageControl()->tabText(2), QStringLiteral("Identidad legal"));
            // The keys are sent straight to each field, so the page holding it does not have to be
            // the current one.
            QTest::keyClicks(editor->cxDBTextEdit1(), QStringLiteral("Radio Legal"));
            QTest::keyClicks(editor->edNombreLegal(), QStringLiteral("Radiodifusora del Norte, S.A. de C.V."));
            QTest::keyClicks(editor->edSiglas(), QStringLiteral("XHNTE-FM"));
            QTest::keyClicks(editor->edFrecuencia(), QStringLiteral("98.5 MHz FM"));
            QTest::keyClicks(editor->edDomicilio(), QStringLiteral("Av. Juarez 10, Monterrey"));
            // Read before the field is changed, since it is the zone the editor proposes for a new
            // record in all three rows of data.
            zoneOffered = editor->edZonaHoraria()->text();
            if (typedZone != QLatin1String("<keep>")) {
                // keyClicks() inserts into the existing text, so without clearing the field the
                // typed zone would be joined to the proposed one.
                editor->edZonaHoraria()->clear();
                QTest::keyClicks(editor->edZonaHoraria(), typedZone);
            }
            // Only when this environment variable names a folder is a picture of the page saved
            // there. The page has to be made current first, because grab() draws what the window
            // shows.
            const QString imagenes = qEnvironmentVariable("FIDELOS_GRAB_DIR");
            if (!imagenes.isEmpty()) {
                editor->PageControl()->setCurrentWidget(editor->tsIdentidad());
                editor->grab().save(imagenes + QStringLiteral("/estacion-identidad.png"));
            }
            editor->actOK()->trigger();
            // Taken before Cancel, as in newThroughEditor(): visible after OK means refused.
            stayedOpen = editor->isVisible();
            if (stayedOpen)
                editor->actCancel()->trigger();
        },
        &missed_);
    catalog->actNewItem()->trigger();
    QCOMPARE(zoneOffered, QString::fromLatin1(QTimeZone::systemTimeZoneId()));
    const int id = idOf(QStringLiteral("Radio Legal"));
    // The refused case ends here: editor still open, no record, and exactly one message, which
    // names the zone as it was typed.
    if (storedZone.isEmpty()) {
        QVERIFY(stayedOpen);
        QCOMPARE(id, -1);
        QCOMPARE(prompts_->texts().size(), 1);
        QVERIFY2(prompts_->texts().constFirst().contains(QStringLiteral("La zona horaria \"Marte/Olimpo\" no existe")),
                 qPrintable(prompts_->texts().constFirst()));
        return;
    }
    QVERIFY(id > 0);
    QCOMPARE(field(id, QStringLiteral("NombreLegal")).toString(),
             QStringLiteral("Radiodifusora del Norte, S.A. de C.V."));
    QCOMPARE(field(id, QStringLiteral("Siglas")).toString(), QStringLiteral("XHNTE-FM"));
    QCOMPARE(field(id, QStringLiteral("Frecuencia")).toString(), QStringLiteral("98.5 MHz FM"));
    QCOMPARE(field(id, QStringLiteral("Domicilio")).toString(), QStringLiteral("Av. Juarez 10, Monterrey"));
    QCOMPARE(field(id, QStringLiteral("ZonaHoraria")).toString(), storedZone);
}

// The rule behind the rows: a "/" is added unless the text already ends in one. So "/srv/grabex"
// and "/srv/grabex/" are stored alike, an empty folder becomes "/", and a final backslash does not
// count as a separator, which gives "C:\Grabex\/".
void TestCatalogs::folderEndings_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("without the final separator") << "/srv/grabex"
                                                 << "/srv/grabex/";
    QTest::newRow("with it") << "/srv/grabex/"
                             << "/srv/grabex/";
    QTest::newRow("empty") << ""
                           << "/";
    QTest::newRow("a backslash stays a character") << "C:\\Grabex\\"
                                                   << "C:\\Grabex\\/";
}

// The same text goes into both folder fields, so that one save checks the rule for RutaGrabex and
// for RutaGuardar.
void TestCatalogs::folderEndings()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const auto catalog = openCatalog();
    newThroughEditor(catalog.get(), QStringLiteral("Radio Sur"), QStringLiteral("cabina-sur"), typed, typed);
    const int id = idOf(QStringLiteral("Radio Sur"));
    QVERIFY(id > 0);
    QCOMPARE(field(id, QStringLiteral("RutaGrabex")).toString(), stored);
    QCOMPARE(field(id, QStringLiteral("RutaGuardar")).toString(), stored);
}

// The catalog and the editor: every button and action with an Alt key of its own.
void TestCatalogs::everyButtonHasItsOwnAltKey()
{
    const auto catalog = openCatalog();
    // Faults() answers one text for each problem found. The list is joined into the failure
    // message, so all of them are seen in one run.
    QStringList faults = ShortcutCheck::Faults(catalog.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    const auto editor = TFrmBase::Create<TfrmEstacion>(nullptr);
    faults = ShortcutCheck::Faults(editor.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Works on an editor that is never shown or saved, loaded directly through PrepareEdit(). This
// lets it look at the fields and the record buffer before any save changes them.
void TestCatalogs::cancelledFolderBrowserKeepsTheField()
{
    const auto editor = TFrmBase::Create<TfrmEstacion>(nullptr);
    editor->PrepareEdit(idOf(QStringLiteral("Radio Uno")), {});
    // The answers are used in the order they are queued. The empty one stands for a cancelled
    // dialog and goes to the first button pressed, Grabex; the second goes to Fidelos.
    prompts_->answer(QString());
    prompts_->answer(QStringLiteral("/nuevos/fidelos"));
    editor->btnRutaGrabex()->click();
    editor->btnRutaFidelos()->click();
    QCOMPARE(editor->edRutaGrabex()->text(), QStringLiteral("/grabex/uno/"));
    QCOMPARE(editor->edRutaFidelos()->text(), QStringLiteral("/nuevos/fidelos"));
    // The chosen folder has to reach the record as well as the text field, or a later save would
    // write the old value. It has no final separator yet, since that is added on saving.
    QCOMPARE(editor->qryItem()->value(QStringLiteral("RutaGuardar")).toString(), QStringLiteral("/nuevos/fidelos"));
    QCOMPARE(prompts_->shown[1].caption,
             QStringLiteral("Seleccione la carpeta donde se generarán los archivos de fidelos."));
}

// The values hold the characters that matter in SQL text: single and double quotes, a semicolon, a
// comment mark and backslashes. They have to come back from the database unchanged, apart from the
// separator added to the folders.
void TestCatalogs::nameWithQuotesIsStoredLiterally()
{
    const auto catalog = openCatalog();
    const QString name = QStringLiteral("x'); DROP TABLE Estaciones; -- \\ \"");
    newThroughEditor(catalog.get(), name, QStringLiteral("c'1"), QStringLiteral("/a'b"), QStringLiteral("/c\\d"));
    const int id = idOf(name);
    QVERIFY(id > 0);
    QCOMPARE(field(id, QStringLiteral("CabinaIP")).toString(), QStringLiteral("c'1"));
    QCOMPARE(field(id, QStringLiteral("RutaGrabex")).toString(), QStringLiteral("/a'b/"));
    QCOMPARE(field(id, QStringLiteral("RutaGuardar")).toString(), QStringLiteral("/c\\d/"));
    // The four records from init() and the new one. The count also shows that the table still
    // exists, so the DROP TABLE in the name was stored and not run.
    QCOMPARE(countWhere(QStringLiteral("1 = 1")), 5);
}

// Each row gives the name typed and the complete message expected. All reasons are collected into
// one message; the check does not stop at the first.
void TestCatalogs::validationReasons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("existing");  // a further row to insert first, when not empty
    QTest::addColumn<QString>("message");
    QTest::newRow("no name") << ""
                             << "" << kHeading + QStringLiteral("- No se ha especificado el nombre de la estación.");
    // With a nameless record already in the table, an empty name breaks two rules at once: it is
    // missing and it is a duplicate. In the row above no such record exists, and only the first
    // reason appears.
    QTest::newRow("no name, and a row without one")
        << ""
        << "<empty>"
        << kHeading
               + QStringLiteral("- No se ha especificado el nombre de la estación.\r\n- Ya existe la estación ''.");
    // The message shows the name in lower case, "radio uno", although it was typed as "Radio Uno".
    QTest::newRow("an existing name") << "Radio Uno"
                                      << "" << kHeading + QStringLiteral("- Ya existe la estación 'radio uno'.");
    // A record marked with Borrado = 1 is not listed in the catalog, but its name remains taken.
    QTest::newRow("a deleted one counts too") << "Borrada"
                                              << "" << kHeading + QStringLiteral("- Ya existe la estación 'borrada'.");
    // The name appears in the message as an SQL literal in lower case, with its quote doubled:
    // 'radio o''brien'.
    QTest::newRow("a name with a quote") << "Radio O'Brien"
                                         << ""
                                         << kHeading + QStringLiteral("- Ya existe la estación 'radio o''brien'.");
}

void TestCatalogs::validationReasons()
{
    QFETCH(QString, name);
    QFETCH(QString, existing);
    QFETCH(QString, message);
    // The marker is needed because an empty value already means that no further record is wanted.
    if (existing == QLatin1String("<empty>"))
        insertEstacion(QString());
    // Counted after the extra record is inserted, so that the comparison at the end sees only what
    // the editor did.
    const int before = countWhere(QStringLiteral("1 = 1"));
    const auto catalog = openCatalog();
    bool stayedOpen = false;
    newThroughEditor(catalog.get(), name, QStringLiteral("cabina"), QString(), QString(), &stayedOpen);
    QVERIFY(stayedOpen);
    QCOMPARE(prompts_->texts(), QStringList{message});
    QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Error));
    QCOMPARE(countWhere(QStringLiteral("1 = 1")), before);
    // The value -1 says that the last editor saved nothing.
    QCOMPARE(catalog->LastItemID(), -1);
}

// Covers the two sides of the check for duplicates: a record may keep its own name, and may not
// take that of another.
void TestCatalogs::editKeepsOrRefusesTheName()
{
    const auto catalog = openCatalog();
    const int uno = idOf(QStringLiteral("Radio Uno"));
    selectRecord(catalog.get(), QStringLiteral("Radio Uno"));
    QString caption;
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            caption = editor->windowTitle();
            QCOMPARE(editor->cxDBTextEdit1()->text(), QStringLiteral("Radio Uno"));
            // Selects the old text so that typing replaces it; otherwise the new text would be
            // added to "cabina-1".
            editor->cxDBTextEdit2()->selectAll();
            QTest::keyClicks(editor->cxDBTextEdit2(), QStringLiteral("cabina-nueva"));
            editor->actOK()->trigger();
        },
        &missed_);
    catalog->actEditItem()->trigger();
    QCOMPARE(caption, QStringLiteral("Editando Estación: Radio Uno"));
    // No message at all: the record's own unchanged name must not count as an existing one, or no
    // record could be edited without renaming it.
    QVERIFY(prompts_->shown.isEmpty());
    QCOMPARE(field(uno, QStringLiteral("CabinaIP")).toString(), QStringLiteral("cabina-nueva"));
    QCOMPARE(field(uno, QStringLiteral("Nombre")).toString(), QStringLiteral("Radio Uno"));
    QCOMPARE(catalog->LastItemID(), uno);
    QCOMPARE(catalog->CurrentID(), uno);

    // Giving Radio Dos the name of Radio Uno is refused; the editor stays open.
    selectRecord(catalog.get(), QStringLiteral("Radio Dos"));
    bool stayedOpen = false;
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            editor->cxDBTextEdit1()->selectAll();
            QTest::keyClicks(editor->cxDBTextEdit1(), QStringLiteral("Radio Uno"));
            // The caption already shows the new name, although this name is about to be refused.
            // It reflects what is typed and not what is stored.
            QCOMPARE(editor->windowTitle(), QStringLiteral("Editando Estación: Radio Uno"));
            const QString imagenes = qEnvironmentVariable("FIDELOS_GRAB_DIR");
            if (!imagenes.isEmpty()) {
                editor->PageControl()->setCurrentWidget(editor->tsIdentidad());
                editor->grab().save(imagenes + QStringLiteral("/estacion-identidad.png"));
            }
            editor->actOK()->trigger();
            stayedOpen = editor->isVisible();
            editor->actCancel()->trigger();
        },
        &missed_);
    catalog->actEditItem()->trigger();
    QVERIFY(stayedOpen);
    QCOMPARE(prompts_->texts(), QStringList{kHeading + QStringLiteral("- Ya existe la estación 'radio uno'.")});
    QCOMPARE(field(idOf(QStringLiteral("Radio Dos")), QStringLiteral("Nombre")).toString(),
             QStringLiteral("Radio Dos"));
    // The first edit had set this to the ID of Radio Uno. A cancelled editor has to put it back to
    // -1, so that it never names a record from an earlier edit.
    QCOMPARE(catalog->LastItemID(), -1);
}

// The same editor as for editing, with nothing that could change the record: no OK button, fields
// that can be read but not typed in, and folder buttons disabled because they would fill a field.
// The remaining button is named "Cerrar", as there is nothing to cancel.
void TestCatalogs::showIsReadOnly()
{
    const auto catalog = openCatalog();
    selectRecord(catalog.get(), QStringLiteral("Radio Uno"));
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            QCOMPARE(editor->windowTitle(), QStringLiteral("Mostrando Estación: Radio Uno"));
            QVERIFY(!editor->btnAceptar()->isVisible());
            QCOMPARE(editor->btnCancelar()->text(), QStringLiteral("&Cerrar"));
            QVERIFY(editor->btnCancelar()->isEnabled());
            QVERIFY(editor->cxDBTextEdit1()->isReadOnly());
            QVERIFY(editor->edRutaFidelos()->isReadOnly());
            QVERIFY(editor->memExtra()->isReadOnly());
            QVERIFY(!editor->btnRutaGrabex()->isEnabled());
            QCOMPARE(editor->edRutaGrabex()->text(), QStringLiteral("/grabex/uno/"));
            editor->btnCancelar()->click();
        },
        &missed_);
    catalog->actShowItem()->trigger();
    // The action has to be available again once the window has closed, so that the next record can
    // be shown.
    QVERIFY(catalog->actShowItem()->isEnabled());
}

// After a deletion the selection stays at the same position in the list. Positions count from 0:
// with rows 0, 1 and 2, deleting row 1 moves the former row 2 into its place, and that row becomes
// the current one.
void TestCatalogs::deleteAsksAndRefocusesTheRow()
{
    const auto catalog = openCatalog();
    catalog->qryCatalog()->setRecNo(1);
    // The name is read from the list because the query has no ORDER BY, so the test does not
    // assume which record is at position 1.
    const QString name = catalog->qryCatalog()->value(QStringLiteral("Nombre")).toString();
    const int id = catalog->CurrentID();
    prompts_->answer(int(Prompts::mrYes));
    catalog->actDeleteItem()->trigger();
    QCOMPARE(prompts_->texts(),
             QStringList{QStringLiteral("¿Está seguro de querer borrar la estación: %1?").arg(name)});
    QCOMPARE(prompts_->shown[0].buttons, int(Prompts::Yes | Prompts::No));
    // The row is gone from the table. A deletion that merely set Borrado to 1 would still find its
    // ID here.
    QVERIFY(!field(id, QStringLiteral("ID")).isValid());
    QCOMPARE(catalog->qryCatalog()->recordCount(), 2);
    QCOMPARE(catalog->cxgCatalog()->currentIndex().row(), 1);
    QCOMPARE(catalog->qryCatalog()->recNo(), 1);
    QVERIFY(catalog->btnBorrar()->isEnabled());
}

void TestCatalogs::deleteAnsweredNoKeepsTheRecord()
{
    const auto catalog = openCatalog();
    selectRecord(catalog.get(), QStringLiteral("Radio Uno"));
    // Inserted after the catalog was opened, so it can appear only through a refresh. That makes
    // the refresh after "No" visible: 4 rows where there were 3.
    insertEstacion(QStringLiteral("Radio Tres"));
    prompts_->answer(int(Prompts::mrNo));
    catalog->actDeleteItem()->trigger();
    QCOMPARE(countWhere(QStringLiteral("Nombre = 'Radio Uno'")), 1);
    // The list was refreshed all the same.
    QCOMPARE(catalog->qryCatalog()->recordCount(), 4);
}

// The record disappears from the table while the catalog still shows it. Borrar has to notice this
// and say so, without touching any other record.
void TestCatalogs::deleteOfAMissingKeyDeletesNothing()
{
    const auto catalog = openCatalog();
    selectRecord(catalog.get(), QStringLiteral("Radio Dos"));
    const int id = catalog->CurrentID();
    EjecutaSQL(config_.get(), QStringLiteral("DELETE FROM Estaciones WHERE ID = %1").arg(id));
    const int before = countWhere(QStringLiteral("1 = 1"));
    // Queued in case the question is asked. The single message below shows that the missing key is
    // found first and the question never appears.
    prompts_->answer(int(Prompts::mrYes));
    catalog->actDeleteItem()->trigger();
    QCOMPARE(
        prompts_->texts(),
        QStringList{
            QStringLiteral("Se quiere borrar la estación con el ID %1 y este no existe en la base de datos.").arg(id)});
    QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Error));
    QCOMPARE(countWhere(QStringLiteral("1 = 1")), before);
}

void TestCatalogs::failingSaveRollsBack()
{
    const auto catalog = openCatalog(&failingClass);
    // Kept to show that a failed save leaves the catalog's query exactly as it was.
    const QString sqlBefore = catalog->qryCatalog()->sql();
    newThroughEditor(catalog.get(), QStringLiteral("Radio Fallida"), QStringLiteral("cabina"), QString(), QString());
    // The message names the class of the exception and then its text, the one thrown by
    // AfterSave().
    QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("No fué posible guardar la estación.\r\n\r\n"
                                                           "Excepción: EDatabaseError\r\nMensaje: falla a propósito")});
    // The INSERT had run inside the transaction: rolled back, nothing stays.
    QCOMPARE(idOf(QStringLiteral("Radio Fallida")), -1);
    QCOMPARE(catalog->LastItemID(), -1);
    QCOMPARE(catalog->qryCatalog()->recordCount(), 3);
    QCOMPARE(catalog->qryCatalog()->sql(), sqlBefore);
    // The connection is usable afterwards and outside any transaction.
    QVERIFY(config_->sqlDatabase().transaction());
    QVERIFY(config_->sqlDatabase().rollback());
}

// In debug mode the save shows its message and then lets the exception continue, where normally it
// stops there. Two prompts are therefore expected, where failingSaveRollsBack() expects one. The
// rollback has to happen in both modes.
void TestCatalogs::failingSaveInDebugModeReachesTheErrorHandler()
{
    SetDebugMode(true);
    const auto catalog = openCatalog(&failingClass);
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            QTest::keyClicks(editor->cxDBTextEdit1(), QStringLiteral("Radio Fallida"));
            editor->actOK()->trigger();
        },
        &missed_);
    // The error leaves the save for the handler of Nuevo, which shows it after the save's own message.
    catalog->actNewItem()->trigger();
    QCOMPARE(prompts_->shown.size(), 2);
    QVERIFY(prompts_->texts()[0].startsWith(QStringLiteral("No fué posible guardar la estación.")));
    QCOMPARE(prompts_->texts()[1], QStringLiteral("falla a propósito"));
    QCOMPARE(idOf(QStringLiteral("Radio Fallida")), -1);
    // The action was interrupted by an exception, and the button must still be usable afterwards.
    QVERIFY(catalog->btnNuevo()->isEnabled());
}

// Separates two operations: F5 runs the present query again, while Buscar builds a new one from
// the search text.
void TestCatalogs::f5RefreshesAndBuscarRebuilds()
{
    const auto catalog = openCatalog();
    const QString sql = catalog->qryCatalog()->sql();
    insertEstacion(QStringLiteral("Radio Nueva"));
    // Typed but not applied. F5 must ignore it, so the SQL stays the same and the list grows from
    // 3 to 4 rows by the record just inserted.
    QTest::keyClicks(catalog->edBuscarCatalogo(), QStringLiteral("zzz"));
    catalog->cxgCatalog()->setFocus();
    QTest::keyClick(catalog->cxgCatalog(), Qt::Key_F5);
    QCOMPARE(catalog->qryCatalog()->sql(), sql);
    QCOMPARE(catalog->qryCatalog()->recordCount(), 4);
    catalog->cxbtnBuscarCatalogo()->click();
    QVERIFY(catalog->qryCatalog()->sql().contains(QLatin1String("LIKE '%zzz%'")));
    QCOMPARE(catalog->qryCatalog()->recordCount(), 0);
    // With no rows there is no record to act on, so both editing and deleting are disabled.
    QVERIFY(!catalog->actEditItem()->isEnabled());
    QVERIFY(!catalog->btnBorrar()->isEnabled());
}

// Debug mode is set before the catalog is created. The key column then comes first under its own
// caption, and its width can be changed, while catalogListsEstaciones() finds it Fixed in normal
// mode.
void TestCatalogs::debugModeShowsTheKeyColumn()
{
    SetDebugMode(true);
    const auto catalog = openCatalog();
    QCOMPARE(visibleCaptions(catalog.get()).value(0), QStringLiteral("ID(Debug)"));
    const QHeaderView *header = catalog->cxgCatalog()->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(header->logicalIndex(0)), QHeaderView::Interactive);
    QCOMPARE(header->sectionResizeMode(header->logicalIndex(1)), QHeaderView::Interactive);
}

void TestCatalogs::ajustarColumnasFitsTheContent()
{
    // One very long folder beside very short values gives the columns clearly different needs, so
    // that fitting them to the content makes a difference that can be measured.
    insertEstacion(QStringLiteral("R"), QStringLiteral("c"), QStringLiteral("/g/"),
                   QStringLiteral("/una/carpeta/de/fidelos/bastante/larga/para/el/catalogo/"));
    const auto catalog = openCatalog();
    const QHeaderView *header = catalog->cxgCatalog()->horizontalHeader();
    const DataSet *data = catalog->qryCatalog();
    const int nombre = data->fieldIndex(QStringLiteral("Nombre"));
    const int guardar = data->fieldIndex(QStringLiteral("RutaGuardar"));
    // The tolerance of 4 pixels covers the remainder when the width does not divide evenly among
    // the columns.
    QVERIFY(qAbs(header->sectionSize(nombre) - header->sectionSize(guardar)) <= 4);  // equal shares at first
    catalog->actAjustarColumnas()->trigger();
    QVERIFY(header->sectionSize(guardar) > 2 * header->sectionSize(nombre));
    // Still filling the grid's width, and still hidden where they were.
    QCOMPARE(header->length() - header->sectionSize(0), catalog->cxgCatalog()->viewport()->width());
    QVERIFY(header->isSectionHidden(0));
}

// Moves a column, closes the catalog and opens another one. The inner block destroys the first
// catalog before the settings are read, so what is found there was written on closing.
void TestCatalogs::layoutsAreStoredPerEditorClass()
{
    {
        const auto catalog = openCatalog();
        QHeaderView *header = catalog->cxgCatalog()->horizontalHeader();
        // moveSection() expects visual positions, while 2 is the logical index of CabinaIP in the
        // query (ID 0, Nombre 1, CabinaIP 2). visualIndex() translates it.
        header->moveSection(header->visualIndex(2), 0);  // CabinaIP first
        QCOMPARE(visibleCaptions(catalog.get()).value(0), QStringLiteral("Computadora"));
        catalog->actCerrar()->trigger();
    }
    QSettings settings(QStringLiteral("NORVIK"), NombreProducto());
    QVERIFY(settings.childGroups().contains(QStringLiteral("CONFVISUAL")));
    settings.beginGroup(QStringLiteral("CONFVISUAL/TFrmCatalogGrid"));
    // The list must hold exactly this group, the name that GridStorageName() answers for the
    // catalog.
    QCOMPARE(settings.childGroups(), QStringList{QStringLiteral("FrmCatalogGrid-Estación-dbtvCatalog")});
    settings.endGroup();

    // Only the moved column has changed place; the others keep their order behind it.
    const auto again = openCatalog();
    QCOMPARE(visibleCaptions(again.get()),
             (QStringList{QStringLiteral("Computadora"), QStringLiteral("Estación"), QStringLiteral("Ruta Grabex"),
                          QStringLiteral("Ruta Guardar")}));
    // The key column stays hidden whatever the layout says, outside debug mode.
    QVERIFY(again->cxgCatalog()->horizontalHeader()->isSectionHidden(0));
}

void TestCatalogs::restaurarColumnasForgetsTheLayout()
{
    {
        const auto catalog = openCatalog();
        QHeaderView *header = catalog->cxgCatalog()->horizontalHeader();
        // Logical index 4 is RutaGuardar, the last field of the query.
        header->moveSection(header->visualIndex(4), 0);
        catalog->actCerrar()->trigger();
    }
    {
        const auto catalog = openCatalog();
        QCOMPARE(visibleCaptions(catalog.get()).value(0), QStringLiteral("Ruta Guardar"));
        // The action closes the catalog too. Closing normally stores the layout, so this time it
        // must not, or the one just forgotten would be written back. The empty group below checks
        // that.
        catalog->actRestaurarColumnas()->trigger();
        QVERIFY(!catalog->isVisible());
    }
    QSettings settings(QStringLiteral("NORVIK"), NombreProducto());
    settings.beginGroup(QStringLiteral("CONFVISUAL/TFrmCatalogGrid"));
    QVERIFY(settings.childGroups().isEmpty());
    settings.endGroup();
    const auto again = openCatalog();
    QCOMPARE(visibleCaptions(again.get()).value(0), QStringLiteral("Estación"));
}

void TestCatalogs::printedList()
{
    {
        // The block closes the file, so the text is on disk before the catalog reads it.
        // FooterText becomes the left part of the footer.
        QFile ini(AppContext::iniPath());
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[CONFIG]\r\nFooterText=Radio Norte S.A.\r\n");
    }
    // A fixed clock, so that the printed date is known: 15/05/2024.
    AppContext::setNowProvider([] { return AppContext::wallClock(QDate(2024, 5, 15), QTime(9, 30)); });
    // Enough records to fill at least three pages. Names run from "Estación 000" to "Estación
    // 149", padded to three digits, and finding the first and last in the PDF shows that no end of
    // the list was cut off.
    for (int i = 0; i < 150; ++i)
        insertEstacion(QStringLiteral("Estación %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("pc-%1").arg(i));
    const auto catalog = openCatalog();
    catalog->PreparePrint();
    TGridPrinter *printer = catalog->GridPrinter();
    QCOMPARE(printer->ReportTitle(), QStringLiteral("Catálogo de Estaciones"));
    QCOMPARE(printer->Footer(TGridPrinter::fpLeft), QStringLiteral("Radio Norte S.A."));
    QCOMPARE(printer->Footer(TGridPrinter::fpCenter), QStringLiteral("Impreso el 15/05/2024"));
    // The marks for page number and page count are still literal in the footer at this point. They
    // are replaced while printing, and the loop over the pages checks the result.
    QCOMPARE(printer->Footer(TGridPrinter::fpRight), QStringLiteral("Página [Page # of Pages #]"));

    const QString pdf = appDir_->filePath(QStringLiteral("catalogo.pdf"));
    {
        // The printer is destroyed at the end of the block, which completes the PDF before the
        // tools read it.
        QPrinter target(QPrinter::HighResolution);
        target.setOutputFormat(QPrinter::PdfFormat);
        target.setOutputFileName(pdf);
        TGridPrinter::SetupPrinter(target);
        printer->Print(target);
    }
    if (const QString shots = qEnvironmentVariable("FIDELOS_SCREENSHOTS"); !shots.isEmpty())
        QFile::copy(pdf, shots + QStringLiteral("/catalogo.pdf"));
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    // Letter paper: 8.5 x 11 inches at 72 points per inch is 612 x 792.
    QVERIFY2(info.contains(QLatin1String("612 x 792 pts (letter)")), qPrintable(info));
    // If the tool's output has no page count, toInt() gives 0 and the next check fails with that
    // output as its message.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QVERIFY2(pages >= 3, qPrintable(info));
    for (int page = 1; page <= pages; ++page) {
        // The options -f and -l take the first and last page; with the same number for both, the
        // text is that of a single page.
        const QString text = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                      QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
        // Compares two truth values: the title has to be on page 1 and has to be missing from all
        // the others. The column headings below, in contrast, are required on every page.
        QVERIFY2(text.contains(QStringLiteral("Catálogo de Estaciones")) == (page == 1), qPrintable(text.left(400)));
        QVERIFY2(text.contains(QStringLiteral("Estación")) && text.contains(QLatin1String("Computadora"))
                     && text.contains(QLatin1String("Ruta Grabex")) && text.contains(QLatin1String("Ruta Guardar")),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Radio Norte S.A.")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Impreso el 15/05/2024")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Página %1 de %2").arg(page).arg(pages)), qPrintable(text));
        // No mark such as "[Page #" may remain unreplaced in the printed text.
        QVERIFY(!text.contains(QLatin1String("[Page")));
    }
    const QString all = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char *name : {"Radio Uno", "Radio O'Brien", "Estación 000", "Estación 149", "/fidelos/ob/"})
        QVERIFY2(all.contains(QString::fromUtf8(name)), name);
    QVERIFY(!all.contains(QLatin1String("Borrada")));
}

// The preview is modal, so the handler takes its title and closes it; otherwise trigger() would
// not return.
void TestCatalogs::printPreviewOpens()
{
    const auto catalog = openCatalog();
    QString title;
    WhenModal<QPrintPreviewDialog>(
        [&](QPrintPreviewDialog *preview) {
            title = preview->windowTitle();
            preview->reject();
        },
        &missed_);
    catalog->actImprimir()->trigger();
    QCOMPARE(title, QStringLiteral("Catálogo de Estaciones"));
}

// Reads the exported file back with ReadXls() and compares sheet, headings and records with what
// the catalog shows.
void TestCatalogs::exportToExcel()
{
    const auto catalog = openCatalog();
    // A name with another extension, on purpose: the export replaces it, so lista.xls must exist
    // and lista.txt must not.
    prompts_->answer(appDir_->filePath(QStringLiteral("lista.txt")));
    catalog->actExportToExcel()->trigger();
    QCOMPARE(prompts_->shown[0].kind, QStringLiteral("save"));
    QCOMPARE(prompts_->shown[0].caption, QStringLiteral("Exporta reporte a Excel"));
    // value(1) gives an empty entry if there was no second prompt, so a missing message fails the
    // comparison without reading past the end of the list.
    QCOMPARE(prompts_->shown.value(1).text, QStringLiteral("El reporte fué generado."));
    const QString file = appDir_->filePath(QStringLiteral("lista.xls"));
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!QFileInfo::exists(appDir_->filePath(QStringLiteral("lista.txt"))));

    QString error;
    const QJsonObject book = ReadXls(file, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Estaciones")});
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    // One row of headings and the three listed records.
    QCOMPARE(rows.size(), 4);
    QStringList header;
    // Each cell is an array: element 0 is its value, and element 2 a flag that must be true for
    // every heading and false for the first cell of each record.
    for (const QJsonValue cell : rows[0].toArray()) {
        header << cell.toArray()[0].toString();
        QVERIFY(cell.toArray()[2].toBool());
    }
    QCOMPARE(header, (QStringList{QStringLiteral("Estación"), QStringLiteral("Computadora"),
                                  QStringLiteral("Ruta Grabex"), QStringLiteral("Ruta Guardar")}));
    QStringList lines;
    for (int r = 1; r < rows.size(); ++r) {
        QStringList cells;
        for (const QJsonValue cell : rows[r].toArray())
            cells << cell.toArray()[0].toString();
        QVERIFY(!rows[r].toArray()[0].toArray()[2].toBool());
        // Each record becomes one text with its cells separated by "|". The lines are then sorted,
        // since the order of the records is not part of the check.
        lines << cells.join(QLatin1Char('|'));
    }
    lines.sort();
    QCOMPARE(lines, (QStringList{QStringLiteral("Radio Dos|cabina-2|/grabex/dos/|/fidelos/dos/"),
                                 QStringLiteral("Radio O'Brien|192.168.1.7|/grabex/ob/|/fidelos/ob/"),
                                 QStringLiteral("Radio Uno|cabina-1|/grabex/uno/|/fidelos/uno/")}));
}

// No answer is queued, so the save dialog counts as cancelled. It must be the only prompt: no
// "generado" message, and no .xls file in the application directory.
void TestCatalogs::exportCancelledWritesNothing()
{
    const auto catalog = openCatalog();
    catalog->actExportToExcel()->trigger();
    QCOMPARE(prompts_->shown.size(), 1);
    QVERIFY(QDir(appDir_->path()).entryList({QStringLiteral("*.xls")}).isEmpty());
}

void TestCatalogs::cellHints()
{
    const auto catalog = openCatalog(&restrictedClass);
    // Shows all the records, so that row 0 is visible whichever record the query puts there. A
    // hidden row has no cell rectangle to point at.
    catalog->chkFiltro()->setChecked(false);
    TNvkDBGrid *grid = catalog->cxgCatalog();
    QVERIFY(
        grid->horizontalHeader()->isSectionHidden(catalog->qryCatalog()->fieldIndex(QStringLiteral("Nombre_HINT"))));
    // Sends the mouse move directly to the viewport, where the grid receives its mouse events. The
    // real pointer is not moved.
    const auto hover = [grid](int row, int column) {
        const QPoint pos = grid->visualRect(grid->model()->index(row, column)).center();
        QMouseEvent move(QEvent::MouseMove, pos, grid->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
    };
    const DataSet *data = catalog->qryCatalog();
    const int row = 0;
    // Over the name: the record's Nombre_HINT.
    hover(row, data->fieldIndex(QStringLiteral("Nombre")));
    QVERIFY(catalog->HintShown());
    QVERIFY(catalog->tmrHint()->isActive());
    // In milliseconds. The wait for the hint to disappear allows four times as long, which leaves
    // room for a slow machine.
    QCOMPARE(catalog->tmrHint()->interval(), 2500);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains(QStringLiteral("Cabina: ")
                                      + data->value(row, data->fieldIndex(QStringLiteral("CabinaIP"))).toString()));
    // Over another column: its own value.
    hover(row, data->fieldIndex(QStringLiteral("RutaGrabex")));
    QVERIFY(QToolTip::text().contains(data->value(row, data->fieldIndex(QStringLiteral("RutaGrabex"))).toString()));
    // The timer hides it.
    QTRY_VERIFY_WITH_TIMEOUT(!catalog->HintShown(), 10000);
    QTRY_VERIFY(!QToolTip::isVisible());
    // Leaving the cells hides it at once.
    hover(row, data->fieldIndex(QStringLiteral("CabinaIP")));
    QVERIFY(catalog->HintShown());
    // Sent by hand because the pointer was never really over the grid, so Qt would not produce the
    // event itself. The timer has to stop too, as there is nothing left for it to hide.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid->viewport(), &leave);
    QVERIFY(!catalog->HintShown());
    QVERIFY(!catalog->tmrHint()->isActive());
}

// The filter of the item class starts switched on and can be turned off by the user, unlike the
// fixed filter, which is always part of the conditions. The list goes from 1 record to 3 and back
// to 1.
void TestCatalogs::filterCheckBoxAndPermissions()
{
    const auto catalog = openCatalog(&restrictedClass);
    QVERIFY(catalog->chkFiltro()->isVisible());
    QVERIFY(catalog->chkFiltro()->isChecked());
    QVERIFY(catalog->chkFiltro()->font().bold());
    QCOMPARE(catalog->chkFiltro()->text(), QStringLiteral("Solo cabina 1"));
    QCOMPARE(shownValues(catalog.get(), QStringLiteral("Nombre")), QStringList{QStringLiteral("Radio Uno")});
    // The current record has to be one that is shown, or Editar would open a record the user
    // cannot see.
    QCOMPARE(catalog->CurrentID(), idOf(QStringLiteral("Radio Uno")));
    catalog->chkFiltro()->setChecked(false);
    QCOMPARE(shownValues(catalog.get(), QStringLiteral("Nombre")).size(), 3);
    catalog->chkFiltro()->setChecked(true);
    QCOMPARE(shownValues(catalog.get(), QStringLiteral("Nombre")).size(), 1);
    // The filter holds after a refresh too.
    catalog->RefreshCatalog();
    QCOMPARE(shownValues(catalog.get(), QStringLiteral("Nombre")).size(), 1);
    // No "&Nuevo" (button or menu) and no printing for this class.
    QVERIFY(!catalog->actNewItem()->isVisible());
    QVERIFY(!catalog->btnNuevo()->isVisible());
    QVERIFY(!catalog->actImprimir()->isVisible());
    QVERIFY(!catalog->btnImprimirCatalogo()->isVisible());
    // Editing is not restricted by this class, so its button stays while the ones for creating and
    // printing are hidden.
    QVERIFY(catalog->btnEditar()->isVisible());
}

void TestCatalogs::enterAndDoubleClickEditOnce()
{
    const auto catalog = openCatalog();
    // Cancels each editor as it opens and counts it, so that an action opening two editors is
    // noticed. The object has to stay alive as long as editors may appear.
    EveryModal<TfrmEstacion> editors([](TfrmEstacion *editor) { editor->actCancel()->trigger(); });
    TNvkDBGrid *grid = catalog->cxgCatalog();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(editors.count, 1);
    const QPoint cell = grid->visualRect(grid->model()->index(1, 1)).center();
    // A double click follows a click on the same cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QCOMPARE(editors.count, 2);
    // Not on an empty list.
    catalog->edBuscarCatalogo()->setText(QStringLiteral("zzz"));
    catalog->actBuscar()->trigger();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(editors.count, 2);
}

// The release of an Enter whose press went elsewhere (the Enter that answered a message box, or a key of
// another window) opens no editor.
void TestCatalogs::enterReleaseActsOnlyAfterItsPress_data()
{
    // "grid" and "other" say which widget receives the press, and "none" leaves it out. In all
    // three cases the grid gets the release.
    QTest::addColumn<QString>("pressedIn");
    QTest::addColumn<int>("editorsOpened");
    QTest::newRow("pressed in the grid") << "grid" << 1;
    QTest::newRow("pressed in another window") << "other" << 0;
    QTest::newRow("no press seen") << "none" << 0;
}

void TestCatalogs::enterReleaseActsOnlyAfterItsPress()
{
    QFETCH(QString, pressedIn);
    QFETCH(int, editorsOpened);
    const auto catalog = openCatalog();
    EveryModal<TfrmEstacion> editors([](TfrmEstacion *editor) { editor->actCancel()->trigger(); });
    TNvkDBGrid *grid = catalog->cxgCatalog();
    grid->setFocus();
    // Takes the press in place of the grid. It is never shown; it only has to be a different
    // widget.
    QWidget other;
    if (pressedIn == QStringLiteral("grid"))
        QTest::keyPress(grid, Qt::Key_Return);
    else if (pressedIn == QStringLiteral("other"))
        QTest::keyPress(&other, Qt::Key_Return);
    // The editor opens on the release, and only if the grid also saw the press. This is the one
    // event common to the three cases.
    QTest::keyRelease(grid, Qt::Key_Return);
    QCOMPARE(editors.count, editorsOpened);
    // The next full key stroke acts as ever, once the catalog is the active window again.
    showActive(catalog.get());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // One more than before in each case: an ignored release must not leave the grid in a state
    // where it misses the next Enter.
    QCOMPARE(editors.count, editorsOpened + 1);
}

// Typing right after "&Nuevo" or "&Editar" goes into the name.
void TestCatalogs::editorOpensOnItsFirstField_data()
{
    // Holds the object name of the action, which findChild() uses to get it from the catalog.
    QTest::addColumn<QString>("action");
    QTest::newRow("new") << "actNewItem";
    QTest::newRow("edit") << "actEditItem";
}

void TestCatalogs::editorOpensOnItsFirstField()
{
    QFETCH(QString, action);
    const auto catalog = openCatalog();
    QWidget *focused = nullptr;
    QLineEdit *name = nullptr;
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            // Read as soon as the handler runs, before anything is typed or clicked, so it is the
            // field the editor itself chose.
            focused = editor->focusWidget();
            name = editor->cxDBTextEdit1();
            editor->actCancel()->trigger();
        },
        &missed_);
    catalog->findChild<QAction *>(action)->trigger();
    QVERIFY(name);
    // Both pointers were taken while the editor was open. Here they serve only for comparing
    // addresses and should not be used to reach the widgets.
    QCOMPARE(focused, name);
}

// A Config.db whose Estaciones lack the column Extra: Observaciones typed are neither dropped nor lost.
void TestCatalogs::observacionesNeedTheirColumn()
{
    // Done before the catalog and its editor exist, so they meet a table that never had the
    // column.
    EjecutaSQL(config_.get(), QStringLiteral("ALTER TABLE Estaciones DROP COLUMN Extra"));
    const auto catalog = openCatalog();
    bool stayedOpen = false;
    QString kept;
    bool closedOnceCleared = false;
    WhenModal<TfrmEstacion>(
        [&](TfrmEstacion *editor) {
            QTest::keyClicks(editor->cxDBTextEdit1(), QStringLiteral("Radio Norte"));
            QTest::keyClicks(editor->memExtra(), QStringLiteral("Notas"));
            const QString imagenes = qEnvironmentVariable("FIDELOS_GRAB_DIR");
            if (!imagenes.isEmpty()) {
                editor->PageControl()->setCurrentWidget(editor->tsIdentidad());
                editor->grab().save(imagenes + QStringLiteral("/estacion-identidad.png"));
            }
            // The first OK is refused because there is text with no column to hold it. The editor
            // stays open and the text remains in the field, where the user can still copy it.
            editor->actOK()->trigger();
            stayedOpen = editor->isVisible();
            kept = editor->memExtra()->toPlainText();
            editor->memExtra()->clear();
            // Without text the missing column does not matter, and the same record is saved. Only
            // one message is expected in total, so this second OK raises none.
            editor->actOK()->trigger();
            closedOnceCleared = !editor->isVisible();
            if (editor->isVisible())
                editor->actCancel()->trigger();
        },
        &missed_);
    catalog->actNewItem()->trigger();
    QVERIFY(stayedOpen);
    QCOMPARE(kept, QStringLiteral("Notas"));
    QCOMPARE(prompts_->shown.size(), 1);
    const QString text = prompts_->shown.at(0).text;
    // The message has to name both the missing column and the database file, so that the user
    // knows which file to change.
    QVERIFY2(text.contains(QStringLiteral("le falta la columna Extra")) && text.contains(config_->database()),
             qPrintable(text));
    QVERIFY(closedOnceCleared);
    QVERIFY(idOf(QStringLiteral("Radio Norte")) > 0);
}

void TestCatalogs::openCatalogIsModal()
{
    QString caption;
    WhenModal<TFrmCatalogGrid>(
        [&](TFrmCatalogGrid *catalog) {
            caption = catalog->windowTitle();
            QVERIFY(catalog->pnlBuscar()->isVisible());
            QVERIFY(catalog->FixedFilter().isEmpty());
            catalog->actCerrar()->trigger();
        },
        &missed_);
    // The call returns only after the handler has closed the catalog, which is what makes it
    // modal. Closing with Cerrar gives mrCancel.
    QCOMPARE(OpenCatalog<TFrmCatalogGrid>(nullptr, &TfrmEstacion::Class(), QString(), nullptr), int(Prompts::mrCancel));
    QCOMPARE(caption, QStringLiteral("Estaciones"));
}

void TestCatalogs::shellMuestraEstaciones()
{
    TFrmFidelosMain shell;
    TfrmFidelos *report = shell.reportWindow();
    QVERIFY(report);
    auto *button = report->findChild<QToolButton *>(QStringLiteral("btnEstaciones"));
    QVERIFY(button);
    // The shell is never shown, so isVisible() would be false for all its children. isVisibleTo()
    // asks whether the button would be visible if the report window were.
    QVERIFY(button->isVisibleTo(report));
    auto *estaciones = report->findChild<QComboBox *>(QStringLiteral("cbEstaciones"));
    QVERIFY(estaciones);
    // Makes sure that the name is not there beforehand; finding it afterwards then proves that the
    // list was reloaded.
    QCOMPARE(estaciones->findText(QStringLiteral("Radio Norte")), -1);

    // The catalog is modal, without owner; an Estación added there shows in the report window afterwards.
    WhenModal<TFrmCatalogGrid>(
        [&](TFrmCatalogGrid *catalog) {
            QVERIFY(!catalog->parent());
            QCOMPARE(catalog->ItemClass(), &TfrmEstacion::Class());
            // Opens the editor from inside the catalog's handler, one modal window within another.
            // newThroughEditor() registers its own handler for the inner window.
            newThroughEditor(catalog, QStringLiteral("Radio Norte"), QStringLiteral("cabina-n"), QString(), QString());
            catalog->actCerrar()->trigger();
        },
        &missed_);
    button->click();
    QVERIFY(idOf(QStringLiteral("Radio Norte")) > 0);
    // The same combo box as before, filled again after the catalog closed, without reopening the
    // report window.
    QVERIFY(estaciones->findText(QStringLiteral("Radio Norte")) >= 0);
}

void TestCatalogs::windowsShowTheirContentUnclipped()
{
    // Every label, button and check box gets at least the room its text needs, inside its window.
    const auto check = [](QWidget *window) {
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            // Widgets on pages that are not current are skipped, since their layout may not have
            // been calculated yet.
            if (!widget->isVisible())
                continue;
            int needed = 0;
            if (auto *button = qobject_cast<QPushButton *>(widget)) {
                QString text = button->text();
                // The "&" marks the Alt key and is not drawn, so it must not count towards the
                // width. The 8 pixels added are the least room left for the button's border.
                text.remove(QLatin1Char('&'));
                needed = button->fontMetrics().horizontalAdvance(text) + 8;
            } else if (qobject_cast<QLabel *>(widget) || qobject_cast<QCheckBox *>(widget)) {
                needed = widget->sizeHint().width();
            } else {
                continue;
            }
            QVERIFY2(widget->width() >= needed && widget->height() >= widget->fontMetrics().height(),
                     qPrintable(widget->objectName()));
            // The position of a widget is relative to its parent, so it is converted to the
            // window's coordinates before the two rectangles are compared.
            const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
            QVERIFY2(window->rect().contains(inWindow), qPrintable(widget->objectName()));
        }
    };
    const QString shots = qEnvironmentVariable("FIDELOS_SCREENSHOTS");
    const auto catalog = openCatalog();
    check(catalog.get());
    if (!shots.isEmpty())
        catalog->grab().save(shots + QStringLiteral("/catalogo.png"));

    const auto editor = TFrmBase::Create<TfrmEstacion>(nullptr);
    editor->PrepareEdit(idOf(QStringLiteral("Radio O'Brien")), {});
    showActive(editor.get());
    check(editor.get());
    // Folder paths are long, so the field must offer a useful width and not just one that avoids
    // clipping.
    QVERIFY(editor->edRutaGrabex()->width() >= 400);
    if (!shots.isEmpty())
        editor->grab().save(shots + QStringLiteral("/estacion.png"));
}

// The catalog and the editor show every control whole, none over another, at their smallest and on a full
// HD screen.
void TestCatalogs::windowsWholeAtTheirSizes_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("size");
    for (const char *window : {"catalogo", "estacion"}) {
        // A default QSize is empty and tells the test to calculate the window's own minimum.
        QTest::addRow("%s smallest", window) << QString::fromLatin1(window) << QSize();
        QTest::addRow("%s 1920x1080", window) << QString::fromLatin1(window) << QSize(1920, 1080);
    }
}

void TestCatalogs::windowsWholeAtTheirSizes()
{
    QFETCH(QString, window);
    QFETCH(QSize, size);
    std::unique_ptr<QWidget> shown;
    if (window == QStringLiteral("catalogo")) {
        shown = openCatalog();
    } else {
        // Kept under its own type until PrepareEdit() has been called, then moved into the general
        // pointer, so that the rest of the test treats both windows alike.
        auto editor = TFrmBase::Create<TfrmEstacion>(nullptr);
        editor->PrepareEdit(idOf(QStringLiteral("Radio O'Brien")), {});
        showActive(editor.get());
        shown = std::move(editor);
    }
    // The larger of the two minimums in each direction: what the layout needs and what the window
    // sets explicitly.
    if (size.isEmpty())
        size = shown->minimumSizeHint().expandedTo(shown->minimumSize());
    // A window with a maximum size stops there, so 1920 x 1080 is an upper limit and not always
    // the size reached.
    shown->resize(size.boundedTo(shown->maximumSize()));
    // Lets the resize and the layout changes take effect, so that the check measures the new
    // positions and not the old ones.
    QCoreApplication::processEvents();
    const QStringList faults = LayoutCheck::Faults(shown.get());
    // Saved before the result is checked, so that a failing layout leaves a picture too. The name
    // holds the size actually reached, for example catalogo-1920x1080.png.
    if (const QString shots = qEnvironmentVariable("FIDELOS_SCREENSHOTS"); !shots.isEmpty())
        shown->grab().save(shots
                           + QStringLiteral("/%1-%2x%3.png").arg(window).arg(shown->width()).arg(shown->height()));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Creates the QApplication that the windows need and runs the slots. The .moc file is included
// after it because the classes with Q_OBJECT are declared in this .cpp and not in a header.
QTEST_MAIN(TestCatalogs)
#include "tst_Catalogs.moc"

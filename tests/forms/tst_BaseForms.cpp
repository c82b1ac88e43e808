// The base forms: connections handed to the data sets by Tag, ad-hoc SQL, grid layouts kept in the user's
// settings, the developer keys and hidden corner, Enter on a grid, and the OK/Cancel flow.

#include "common/ModalWindows.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "db/ActivityLog.h"
#include "db/NvkDBUtils.h"
#include "forms/BtnPanelBaseFrm.h"
#include "forms/CoolPanel.h"
#include "forms/DebugToolsLauncher.h"
#include "forms/NvkDBGrid.h"
#include "forms/OkCancelFrm.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QHeaderView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

namespace {

// A window with a data grid directly on it and another inside a named panel.
class TFrmGridTest : public TFrmBtnPanelBase {
    Q_OBJECT

public:
    TFrmGridTest(Creation creation, QWidget *Owner)
        : TFrmBtnPanelBase(creation, Owner),
          memDatos(new MemTable(this)),
          pnlDatos(new QWidget(this))
    {
        setObjectName(QStringLiteral("FrmGridTest"));
        memDatos->setObjectName(QStringLiteral("memDatos"));
        // Tag 3 keeps the form from opening the table by itself; the constructor opens it below
        // because it needs to add rows.
        memDatos->setTag(3);
        memDatos->addField(QStringLiteral("ID"), DataSet::ftInteger);
        memDatos->addField(QStringLiteral("Nombre"), DataSet::ftString, 50);
        memDatos->addField(QStringLiteral("Ciudad"), DataSet::ftString, 50);
        memDatos->open();
        const QStringList names{QStringLiteral("Ana"), QStringLiteral("Luis")};
        for (int i = 0; i < names.size(); ++i) {
            memDatos->append();
            // Fields are addressed by the order in which they were added: 0 is ID, 1 Nombre and 2
            // Ciudad. The rows become (1, Ana, Puebla) and (2, Luis, Puebla).
            memDatos->setValue(0, i + 1);
            memDatos->setValue(1, names[i]);
            memDatos->setValue(2, QStringLiteral("Puebla"));
            memDatos->post();
        }
        // Appending leaves the cursor on the last row, so it is moved back to Ana before the grid
        // is attached.
        memDatos->first();
        cxgCatalog = new TNvkDBGrid(QStringLiteral("cxgCatalog"), QStringLiteral("dbtvCatalog"), this);
        cxgCatalog->SetDataSet(memDatos);
        InsertClientWidget(cxgCatalog, 1);
        // The panel needs its name because it becomes the prefix of the storage name of cxgOtro;
        // gridStorageName checks it.
        pnlDatos->setObjectName(QStringLiteral("pnlDatos"));
        cxgOtro = new TNvkDBGrid(QStringLiteral("cxgOtro"), QStringLiteral("dbtvOtro"), pnlDatos);
        InsertClientWidget(pnlDatos);
        resize(420, 300);
    }

    MemTable *memDatos;
    QWidget *pnlDatos;
    TNvkDBGrid *cxgCatalog;
    TNvkDBGrid *cxgOtro;
};

// A window whose data sets cover every Tag.
class TFrmTagTest : public TFrmBase {
    Q_OBJECT

public:
    // The form keeps using own through its queries but does not own it, so callers declare the
    // connection before the form and it is destroyed after it.
    TFrmTagTest(Creation creation, QWidget *Owner, NvkConnection *own) : TFrmBase(creation, Owner)
    {
        setObjectName(QStringLiteral("FrmTagTest"));
        // Each Tag from 0 to 3 gets one query and one table, so that both kinds of data set can be
        // checked under the same rule.
        for (int tag = 0; tag <= 3; ++tag) {
            query(QStringLiteral("qryTag%1").arg(tag), tag, QStringLiteral("SELECT ID, Nombre FROM Datos"));
            auto *table = new MemTable(this);
            table->setObjectName(QStringLiteral("memTag%1").arg(tag));
            table->setTag(tag);
            table->addField(QStringLiteral("ID"), DataSet::ftInteger);
        }
        // The connection is set before the form hands out its own, which is the one difference
        // from qryTag2 and qryTag3.
        query(QStringLiteral("qryPropia"), 2, QStringLiteral("SELECT ID FROM Datos"))->setConnection(own);
        query(QStringLiteral("qryPropiaTag3"), 3, QStringLiteral("SELECT ID FROM Datos"))->setConnection(own);
        // Tag 0 makes the form try to open it, and the missing table makes that attempt fail.
        query(QStringLiteral("qryRota"), 0, QStringLiteral("SELECT * FROM NoExiste"));
    }

private:
    // Builds a query that belongs to the form and leaves it closed. It is returned so that the
    // caller can still give it a connection before the Tags are handled.
    TNVKZQuery *query(const QString &name, int tag, const QString &sql)
    {
        auto *result = new TNVKZQuery(this);
        result->setObjectName(name);
        result->setTag(tag);
        result->setSQL(sql);
        return result;
    }
};

// An OK/Cancel dialog whose checks the test decides.
class TFrmOKTest : public TFrmOKCancel {
    Q_OBJECT

public:
    TFrmOKTest(Creation creation, QWidget *Owner) : TFrmOKCancel(creation, Owner)
    {
        setObjectName(QStringLiteral("FrmOKTest"));
        resize(400, 250);
    }

    // The defaults let both accepting and cancelling go through. Tests change them after Create
    // and before they press a button.
    bool valid = true;
    QStringList reasons;
    bool acceptAllowed = true;
    bool cancelAllowed = true;
    int beforeAcceptCalls = 0;

protected:
    // The return value decides and the list merely explains: false with an empty list refuses
    // without any message.
    bool Validate(QStringList &Errors) override
    {
        Errors += reasons;
        return valid;
    }
    // Counting the calls lets acceptFlow show that a failed validation stops before this point.
    void BeforeAccept(bool &CanClose) override
    {
        ++beforeAcceptCalls;
        CanClose = acceptAllowed;
    }
    void BeforeCancel(bool &CanClose) override { CanClose = cancelAllowed; }
};

// Records every opening of the developer tools and answers a fixed modal result.
struct ToolsRecorder {
    QList<QWidget *> callers;
    // Handed back to the form as the answer of the tools; resetLayoutsStoresNothing sets it to 10
    // to ask for a reset of the layouts.
    int result = 0;
    void install()
    {
        // The opener captures this, so the recorder must stay at the same address while it is
        // installed. The tests use the member tools_ for that, and cleanup() removes the opener.
        SetDebugToolsOpener([this](QWidget *form) {
            callers.append(form);
            return result;
        });
    }
};

const int Ctrl_Shift_Alt = int(Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);

// Joins the text of every .log file below LOGS, subfolders included; a file that cannot be opened
// is skipped, and without a LOGS folder the result is empty. The order of the files is not fixed,
// so callers should look for a piece of text and not for its position.
QString logText()
{
    QString text;
    QDirIterator files(AppContext::appDir() + QStringLiteral("LOGS"), {QStringLiteral("*.log")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Opened without QIODevice::Text, which would turn \r\n into \n, while the expected log
        // line holds \r\n.
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// Walks the positions on screen from left to right and maps each to its model column. Hidden
// columns are listed too, because count() includes them.
QStringList visualColumns(TNvkDBGrid *grid)
{
    QStringList names;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual)
        names << grid->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    return names;
}

void showActive(QWidget *form)
{
    form->show();
    // Focus and key clicks depend on an active window, so tests call this helper before setFocus()
    // and keyClick().
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

}  // namespace

// initTestCase() prepares one SQLite database for the whole run, while init() and cleanup()
// surround each test and each data row. Debug mode, the default connection, the tools opener, the
// stored layouts and the ini file are shared by the process, so those two put them back to a known
// state.
class TestBaseForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void formDesign();
    void assignConnectionsByTag_data();
    void assignConnectionsByTag();
    void queryLeftClosedWhenConnectionNotConnected();
    void setConnectionReassignsTagsZeroAndOne();
    void failedOpenIsLoggedInDebugModeOnly();
    void adHocSqlWithoutConnection();
    void adHocSqlOnDefaultAndGivenConnection();

    void gridStorageName();
    void gridLayoutStoredOnCloseAndRestoredOnShow();
    void resetLayoutsStoresNothing();

    void hiddenCorner_data();
    void hiddenCorner();
    void hiddenCornerFromAnotherPanel();
    void developerKeys();
    void focusedControlInDebugModeOnly();
    void developerToolsRefused_data();
    void developerToolsRefused();
    void noOpenerOpensNothing();
    void enterOnGrid_data();
    void enterOnGrid();

    void okCancelButtons();
    void acceptFlow_data();
    void acceptFlow();
    void cancelFlow_data();
    void cancelFlow();
    void executeModalReturnsModalResult();
    void showEmbeddedReplacesTheEmbeddedForm();
    void logActivityForwardsItsArguments();

private:
    // Held for the whole run because destroying a QTemporaryDir deletes its folder.
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir dbDir_;
    // Declared after dbDir_, so it is destroyed first and the database is closed before its folder
    // is removed.
    std::unique_ptr<NvkConnection> config_;
    TestPrompts *prompts_ = nullptr;
    ToolsRecorder tools_;
};

void TestBaseForms::initTestCase()
{
    // On Linux this also redirects QSettings away from the user's own files, so it has to come
    // before the first QSettings object.
    QStandardPaths::setTestModeEnabled(true);
    appDir_ = TestEnvironment::useTemporaryAppDir();
    config_ = std::make_unique<NvkConnection>();
    config_->setObjectName(QStringLiteral("dbConfig"));
    config_->setProtocol(QStringLiteral("sqlite-3"));
    // The database is a file and not in memory because several tests open further connections to
    // it and expect to find the same table.
    config_->setDatabase(dbDir_.filePath(QStringLiteral("Config.db")));
    config_->connect();
    EjecutaSQL(config_.get(), QStringLiteral("CREATE TABLE Datos (ID integer, Nombre text)"));
    // The tests count on exactly these two rows: recordCount() and count(*) are compared with 2,
    // and ID 2 must be Luis.
    EjecutaSQL(config_.get(), QStringLiteral("INSERT INTO Datos VALUES (1, 'Ana'), (2, 'Luis')"));
}

void TestBaseForms::init()
{
    prompts_ = TestPrompts::install();
    // Clears the recorded callers and sets the result back to 0. The member itself stays where it
    // is, so installing it again captures the same address.
    tools_ = ToolsRecorder();
    tools_.install();
    SetDebugMode(false);
    SetDefaultConnection(config_.get());
    // Layouts stored by an earlier test would otherwise be restored when the next form of the same
    // class is shown.
    QSettings(QStringLiteral("NORVIK"), NombreProducto()).remove(QStringLiteral("CONFVISUAL"));
    // Each test starts with a known access code; hiddenCorner and developerKeys write their own
    // over it.
    IniFile(AppContext::iniPath())
        .writeString(QStringLiteral("CONFIG"), QStringLiteral("DeveloperAccessCode"), QStringLiteral("Zx9#41q"));
}

void TestBaseForms::cleanup()
{
    // The opener points into tools_, so it is removed as soon as the test ends.
    SetDebugToolsOpener({});
    // A test may have made a local connection the default, and that object is gone by the time
    // cleanup() runs.
    SetDefaultConnection(nullptr);
    SetDebugMode(false);
}

void TestBaseForms::formDesign()
{
    const auto form = TFrmBase::Create<TFrmOKTest>(nullptr);
    QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form->font().pointSize(), 8);
    // Create got no connection, so the form falls back on the default one set by init().
    QCOMPARE(form->GetConnection(), config_.get());
    QVERIFY(!form->LayoutsReset());
    showActive(form.get());
    QWidget *panel = form->findChild<QWidget *>(QStringLiteral("pnlBotones"));
    QVERIFY(panel);
    QCOMPARE(panel->height(), 41);
    // QRect::bottom() is y + height - 1, so a panel that touches the lower edge ends at height() -
    // 1.
    QCOMPARE(panel->geometry().bottom(), form->height() - 1);
    QCOMPARE(panel->palette().color(QPalette::Window), QColor(210, 210, 210));
    auto *main = form->findChild<TCoolPanel *>(QStringLiteral("pnlMain"));
    QVERIFY(main);
    // The main panel takes what the 41 pixels of the button panel leave: at 400 x 250 it is 400 x
    // 209.
    QCOMPARE(main->geometry(), QRect(0, 0, form->width(), form->height() - 41));
    QCOMPARE(main->PanelStyle(), TCoolPanel::psRised);
    // Single border: the form keeps the size it was shown with.
    QCOMPARE(form->minimumSize(), form->size());
    QCOMPARE(form->maximumSize(), form->size());
}

// The rows spell out the rule for each Tag: 0 connects and opens, 1 just connects, 2 opens what is
// able to open without being given a connection, and 3 leaves the data set alone.
void TestBaseForms::assignConnectionsByTag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("connection");  // "form", "own" or "none"
    QTest::addColumn<bool>("active");
    QTest::newRow("query Tag 0: connected and opened") << "qryTag0"
                                                       << "form" << true;
    QTest::newRow("query Tag 1: connected only") << "qryTag1"
                                                 << "form" << false;
    // Tag 2 does not receive the form's connection, so a query without one of its own stays
    // closed, while qryPropia below is opened on its own.
    QTest::newRow("query Tag 2 without connection") << "qryTag2"
                                                    << "none" << false;
    QTest::newRow("query Tag 3: neither") << "qryTag3"
                                          << "none" << false;
    QTest::newRow("query Tag 2 on its own connection: opened") << "qryPropia"
                                                               << "own" << true;
    QTest::newRow("query Tag 3 on its own connection") << "qryPropiaTag3"
                                                       << "own" << false;
    // Memory tables need no connection, so only the opening half of the rule applies to them: Tags
    // 0 and 2 open, 1 and 3 do not.
    QTest::newRow("table Tag 0: opened") << "memTag0"
                                         << "none" << true;
    QTest::newRow("table Tag 1") << "memTag1"
                                 << "none" << false;
    QTest::newRow("table Tag 2: opened") << "memTag2"
                                         << "none" << true;
    QTest::newRow("table Tag 3") << "memTag3"
                                 << "none" << false;
    // The connection is assigned before the open is tried, so it stays in place after the failure,
    // and the exception does not leave Create.
    QTest::newRow("query Tag 0 that fails: skipped") << "qryRota"
                                                     << "form" << false;
}

void TestBaseForms::assignConnectionsByTag()
{
    QFETCH(QString, name);
    QFETCH(QString, connection);
    QFETCH(bool, active);
    // Declared before the form so that it outlives the queries that use it.
    NvkConnection own;
    own.setProtocol(QStringLiteral("sqlite-3"));
    own.setDatabase(dbDir_.filePath(QStringLiteral("Config.db")));
    own.connect();
    // The argument after the owner is passed on to the form's constructor, here as own.
    const auto form = TFrmBase::Create<TFrmTagTest>(nullptr, &own);
    auto *dataSet = form->findChild<DataSet *>(name);
    QVERIFY(dataSet);
    QCOMPARE(dataSet->isActive(), active);
    // For a memory table the cast gives null and its "none" in the connection column is not
    // compared.
    if (auto *query = qobject_cast<TNVKZQuery *>(dataSet)) {
        NvkConnection *expected = connection == QLatin1String("form")  ? config_.get()
                                  : connection == QLatin1String("own") ? &own
                                                                       : nullptr;
        QCOMPARE(query->connection(), expected);
    }
    // An open query must see the two rows of Datos; the memory tables are opened empty, so they
    // are left out.
    if (active && qobject_cast<TNVKZQuery *>(dataSet))
        QCOMPARE(dataSet->recordCount(), 2);
}

void TestBaseForms::queryLeftClosedWhenConnectionNotConnected()
{
    // Fully configured, but connect() is deliberately not called on it.
    NvkConnection idle;
    idle.setProtocol(QStringLiteral("sqlite-3"));
    idle.setDatabase(dbDir_.filePath(QStringLiteral("Config.db")));
    SetDefaultConnection(&idle);
    NvkConnection own;
    const auto form = TFrmBase::Create<TFrmTagTest>(nullptr, &own);
    auto *query = form->findChild<TNVKZQuery *>(QStringLiteral("qryTag0"));
    // The query still receives the connection; just the opening is left out.
    QCOMPARE(query->connection(), &idle);
    QVERIFY(!query->isActive());
    // Building a form must not connect the database as a side effect.
    QVERIFY(!idle.connected());
    // A closed connection does not hold back the memory tables, which are opened as usual.
    QVERIFY(form->findChild<MemTable *>(QStringLiteral("memTag0"))->isActive());
}

// Starts with the queries on the default connection and then moves the form to another one. The
// three connections use the same file, so Datos exists on each and qryTag0 can be opened again.
void TestBaseForms::setConnectionReassignsTagsZeroAndOne()
{
    NvkConnection own;
    own.setProtocol(QStringLiteral("sqlite-3"));
    own.setDatabase(dbDir_.filePath(QStringLiteral("Config.db")));
    own.connect();
    NvkConnection other;
    other.setProtocol(QStringLiteral("sqlite-3"));
    other.setDatabase(dbDir_.filePath(QStringLiteral("Config.db")));
    other.connect();
    const auto form = TFrmBase::Create<TFrmTagTest>(nullptr, &own);
    form->SetConnection(&other);
    QCOMPARE(form->GetConnection(), &other);
    QCOMPARE(form->findChild<TNVKZQuery *>(QStringLiteral("qryTag0"))->connection(), &other);
    // Tag 0 is open again after the move, while qryTag1 below follows to the new connection and
    // stays closed, just as after Create.
    QVERIFY(form->findChild<TNVKZQuery *>(QStringLiteral("qryTag0"))->isActive());
    QCOMPARE(form->findChild<TNVKZQuery *>(QStringLiteral("qryTag1"))->connection(), &other);
    QVERIFY(!form->findChild<TNVKZQuery *>(QStringLiteral("qryTag1"))->isActive());
    // A query of Tag 2 with a connection of its own is not touched by SetConnection.
    QCOMPARE(form->findChild<TNVKZQuery *>(QStringLiteral("qryPropia"))->connection(), &own);
}

void TestBaseForms::failedOpenIsLoggedInDebugModeOnly()
{
    // The expected text stops at the indent after the exception class, because the database's own
    // message follows there; that message is checked just for the table name, NoExiste.
    const QString line = QStringLiteral(
        "TFrmBtnPanelBase.AssignConnections: No se puedo abrir el dataset "
        "FrmTagTest:qryRota\r\n    EDatabaseError\r\n    ");
    NvkConnection own;
    // The returned form is not kept, so it is destroyed at the end of the statement. The failing
    // open has already happened inside Create, which is all the test needs.
    TFrmBase::Create<TFrmTagTest>(nullptr, &own);
    QVERIFY(!logText().contains(line));

    SetDebugMode(true);
    TFrmBase::Create<TFrmTagTest>(nullptr, &own);
    // The log is read right after Create, so the line has to be in the file by then.
    const QString text = logText();
    QVERIFY2(text.contains(line), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("NoExiste")));
}

void TestBaseForms::adHocSqlWithoutConnection()
{
    // Undoes the default set by init(), so that neither call below has a connection to fall back
    // on.
    SetDefaultConnection(nullptr);
    try {
        TFrmBase::OpenQuery(QStringLiteral("SELECT 1"));
        QFAIL("OpenQuery ran without a connection");
    } catch (const EAssertionFailed &error) {
        QCOMPARE(error.message(), QStringLiteral("No se ha asignado la coneccion a la base de datos"));
    }
    try {
        // The refusal has to come before the statement runs: the count at the end still expects
        // both rows.
        TFrmBase::ExecuteSQL(QStringLiteral("DELETE FROM Datos"));
        QFAIL("ExecuteSQL ran without a connection");
    } catch (const EAssertionFailed &error) {
        // The two calls refuse with different wordings, and each is compared literally.
        QCOMPARE(error.message(), QString::fromUtf8("No se ha asignado la Conección"));
    }
    SetDefaultConnection(config_.get());
    // The default connection is looked up at the time of the call, so setting it again is enough
    // to make OpenQuery work.
    const auto rows = TFrmBase::OpenQuery(QStringLiteral("SELECT count(*) AS N FROM Datos"));
    QCOMPARE(rows->value(QStringLiteral("N")).toInt(), 2);
}

void TestBaseForms::adHocSqlOnDefaultAndGivenConnection()
{
    // Otra exists just in this second file and Datos just in Config.db, so a statement sent to the
    // wrong connection would fail instead of passing unnoticed.
    QTemporaryDir otherDir;
    NvkConnection other;
    other.setProtocol(QStringLiteral("sqlite-3"));
    other.setDatabase(otherDir.filePath(QStringLiteral("Otra.db")));
    other.connect();
    // The result is -1 for the CREATE and also for an INSERT of one row, so on these SQLite
    // connections it must not be read as a row count.
    QCOMPARE(TFrmBase::ExecuteSQL(QStringLiteral("CREATE TABLE Otra (ID integer)"), &other), qint64(-1));
    QCOMPARE(TFrmBase::ExecuteSQL(QStringLiteral("INSERT INTO Otra VALUES (7)"), &other), qint64(-1));
    const auto given = TFrmBase::OpenQuery(QStringLiteral("SELECT ID FROM Otra"), &other);
    QVERIFY(given->isActive());
    QCOMPARE(given->value(QStringLiteral("ID")).toInt(), 7);
    const auto onDefault = TFrmBase::OpenQuery(QStringLiteral("SELECT Nombre FROM Datos WHERE ID = 2"));
    QCOMPARE(onDefault->value(QStringLiteral("Nombre")).toString(), QStringLiteral("Luis"));
}

void TestBaseForms::gridStorageName()
{
    const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
    QCOMPARE(form->GridStorageName(form->cxgCatalog), QStringLiteral("cxgCatalog_dbtvCatalog"));
    // The name of the enclosing panel goes first, so grids of equal names in different panels keep
    // separate layouts.
    QCOMPARE(form->GridStorageName(form->cxgOtro), QStringLiteral("pnlDatos_cxgOtro_dbtvOtro"));
    // The group uses the class name TFrmGridTest and not the object name, which is FrmGridTest.
    QCOMPARE(form->LayoutsGroup(), QStringLiteral("CONFVISUAL/TFrmGridTest"));
}

void TestBaseForms::gridLayoutStoredOnCloseAndRestoredOnShow()
{
    const QString key = QStringLiteral("CONFVISUAL/TFrmGridTest/cxgCatalog_dbtvCatalog");
    {
        const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
        showActive(form.get());
        QHeaderView *header = form->cxgCatalog->horizontalHeader();
        // moveSection() takes positions on screen: moving 0 to 2 turns ID, Nombre, Ciudad into
        // Nombre, Ciudad, ID. The two calls below take model columns instead, so 1 is still Nombre
        // and 2 still Ciudad after the move.
        header->moveSection(0, 2);          // ID last
        header->resizeSection(1, 150);      // Nombre wider
        header->setSectionHidden(2, true);  // Ciudad hidden
        // Changing the columns writes nothing by itself. init() removed the group, so it must
        // still be absent until the form is closed.
        QVERIFY(!QSettings(QStringLiteral("NORVIK"), NombreProducto())
                     .childGroups()
                     .contains(QStringLiteral("CONFVISUAL")));
        // Closing the form is the step that stores the layout; the end of the block then destroys
        // the form, so the second one can learn the layout from the settings alone.
        form->done(Prompts::mrOk);
    }
    QSettings settings(QStringLiteral("NORVIK"), NombreProducto());
    // The size counts the three columns of the grid, the hidden one included.
    QCOMPARE(settings.value(key + QStringLiteral("/Columns/size")).toInt(), 3);

    const auto again = TFrmBase::Create<TFrmGridTest>(nullptr);
    // Creating the form leaves the designed order; the stored one is applied when the form is
    // shown.
    QCOMPARE(visualColumns(again->cxgCatalog), QStringList({"ID", "Nombre", "Ciudad"}));  // before the show
    showActive(again.get());
    // Ciudad appears in the list although it is hidden, because visualColumns() also reports
    // hidden columns.
    QCOMPARE(visualColumns(again->cxgCatalog), QStringList({"Nombre", "Ciudad", "ID"}));
    QHeaderView *header = again->cxgCatalog->horizontalHeader();
    QCOMPARE(header->sectionSize(1), 150);
    QVERIFY(header->isSectionHidden(2));
    QVERIFY(!header->isSectionHidden(0));
}

// Stores a width of 170, resets the layouts while a second form is open, and then checks that
// closing this form does not write its columns back.
void TestBaseForms::resetLayoutsStoresNothing()
{
    const QString group = QStringLiteral("CONFVISUAL/TFrmGridTest");
    {
        const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
        showActive(form.get());
        form->cxgCatalog->horizontalHeader()->resizeSection(1, 170);
        form->done(Prompts::mrOk);
    }
    QVERIFY(QSettings(QStringLiteral("NORVIK"), NombreProducto())
                .contains(group + QStringLiteral("/cxgCatalog_dbtvCatalog/Columns/size")));

    const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
    showActive(form.get());
    QHeaderView *header = form->cxgCatalog->horizontalHeader();
    // Shows that the first form's width was really stored and restored; without it the later
    // checks for missing keys would prove little.
    QCOMPARE(header->sectionSize(1), 170);
    // The developer tools answer with their reset result.
    tools_.result = 10;
    form->cxgCatalog->setFocus();
    // Debug mode lets the key combination reach the tools without asking for the access code, so
    // no answer has to be queued.
    SetDebugMode(true);
    QTest::keyClick(form->cxgCatalog, Qt::Key_D, Qt::KeyboardModifiers(Ctrl_Shift_Alt));
    SetDebugMode(false);
    QCOMPARE(tools_.callers.size(), 1);
    // The flag comes from the answer 10 and is what makes the later close skip the storing.
    QVERIFY(form->LayoutsReset());
    // The stored layout is removed at once, while the form is still open.
    QVERIFY(!QSettings(QStringLiteral("NORVIK"), NombreProducto())
                 .contains(group + QStringLiteral("/cxgCatalog_dbtvCatalog/Columns/size")));
    QCOMPARE(header->sectionSize(1), 170);  // the grid stays as it is on screen
    // A new width gives the form something to store, so the check after done() tells a skipped
    // write from an unchanged one.
    header->resizeSection(1, 90);
    form->done(Prompts::mrOk);
    QVERIFY(!QSettings(QStringLiteral("NORVIK"), NombreProducto())
                 .contains(group + QStringLiteral("/cxgCatalog_dbtvCatalog/Columns/size")));

    // The next form shows the designed layout.
    const auto designed = TFrmBase::Create<TFrmGridTest>(nullptr);
    // The width is read before the show, since that is when a stored layout would be applied; the
    // same value afterwards means that nothing was restored.
    const int designedWidth = designed->cxgCatalog->horizontalHeader()->sectionSize(1);
    showActive(designed.get());
    QCOMPARE(designed->cxgCatalog->horizontalHeader()->sectionSize(1), designedWidth);
    // Guards the comparison above: if the designed width happened to be 170 or 90, a layout left
    // behind could pass unnoticed.
    QVERIFY(designedWidth != 170 && designedWidth != 90);
}

void TestBaseForms::hiddenCorner_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("debugMode");
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QVariant>("answer");  // invalid: the box is cancelled
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("opened");
    const QString code = QStringLiteral("Zx9#41q");
    // The corner reaches from 0 to 10 on both axes, the limit included: (10,10) counts, while
    // (11,0) and (0,11) below do not even ask.
    QTest::newRow("(10,10), right code") << QPoint(10, 10) << false << code << QVariant(code) << true << true;
    QTest::newRow("(0,1), right code") << QPoint(0, 1) << false << code << QVariant(code) << true << true;
    QTest::newRow("wrong code") << QPoint(10, 10) << false << code << QVariant(QStringLiteral("1234567")) << true
                                << false;
    // The answer must match the configured code exactly: another case or a trailing blank is
    // refused.
    QTest::newRow("code in other case") << QPoint(5, 5) << false << code << QVariant(QStringLiteral("ZX9#41Q")) << true
                                        << false;
    QTest::newRow("code with a blank") << QPoint(5, 5) << false << code << QVariant(code + QLatin1Char(' ')) << true
                                       << false;
    QTest::newRow("cancelled") << QPoint(5, 5) << false << code << QVariant() << true << false;
    QTest::newRow("(11,0)") << QPoint(11, 0) << false << code << QVariant(code) << false << false;
    QTest::newRow("(0,11)") << QPoint(0, 11) << false << code << QVariant(code) << false << false;
    // With an empty code the question is not asked at all, so an empty answer cannot count as a
    // match.
    QTest::newRow("no code configured") << QPoint(5, 5) << false << QString() << QVariant(QString()) << false << false;
    // In debug mode the tools open without a question, whether or not a code is configured.
    QTest::newRow("debug mode") << QPoint(10, 10) << true << code << QVariant() << false << true;
    QTest::newRow("debug mode, no code configured") << QPoint(3, 3) << true << QString() << QVariant() << false << true;
    // Debug mode drops the question but not the position: a double click outside the corner still
    // does nothing.
    QTest::newRow("debug mode, outside") << QPoint(11, 11) << true << code << QVariant() << false << false;
}

void TestBaseForms::hiddenCorner()
{
    QFETCH(QPoint, point);
    QFETCH(bool, debugMode);
    QFETCH(QString, configured);
    QFETCH(QVariant, answer);
    QFETCH(bool, asked);
    QFETCH(bool, opened);
    IniFile(AppContext::iniPath())
        .writeString(QStringLiteral("CONFIG"), QStringLiteral("DeveloperAccessCode"), configured);
    SetDebugMode(debugMode);
    // An invalid QVariant queues no answer, and the prompt then counts as cancelled.
    if (answer.isValid())
        prompts_->answer(answer);
    const auto form = TFrmBase::Create<TFrmOKTest>(nullptr);
    showActive(form.get());
    QWidget *panel = form->pnlBotones();
    // The point is in the coordinates of the button panel, the same ones in which the corner is
    // measured.
    QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, point);

    QCOMPARE(prompts_->shown.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(prompts_->shown[0].kind, QStringLiteral("password"));
        QCOMPARE(prompts_->shown[0].caption, QStringLiteral("Insert password"));
        QCOMPARE(prompts_->shown[0].text, QStringLiteral("Insert code:"));
    }
    QCOMPARE(tools_.callers.size(), opened ? 1 : 0);
    // The tools receive the form itself and not the panel that was clicked.
    if (opened)
        QCOMPARE(tools_.callers[0], form.get());
}

void TestBaseForms::hiddenCornerFromAnotherPanel()
{
    prompts_->answer(QStringLiteral("Zx9#41q"));
    const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
    showActive(form.get());
    // A double click on a panel above the button panel: negative y in pnlBotones' coordinates.
    form->pnlBotonesDblClick(form->pnlDatos->mapToGlobal(QPoint(4, 2)));
    // The position has no lower limit, so a point above the button panel, with a negative y,
    // counts as inside the corner.
    QCOMPARE(prompts_->shown.size(), 1);
    QCOMPARE(tools_.callers.size(), 1);
    // The panel's own top-left pixel.
    prompts_->answer(QStringLiteral("Zx9#41q"));
    // The method takes global coordinates and converts them itself, so the panel's origin is
    // mapped to the screen first.
    form->pnlBotonesDblClick(form->pnlBotones()->mapToGlobal(QPoint(0, 0)));
    QCOMPARE(tools_.callers.size(), 2);
}

void TestBaseForms::developerKeys()
{
    const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
    showActive(form.get());
    form->cxgCatalog->setFocus();
    // Outside debug mode the combination asks for the access code like the hidden corner.
    IniFile(AppContext::iniPath())
        .writeString(QStringLiteral("CONFIG"), QStringLiteral("DeveloperAccessCode"), QStringLiteral("Abc1234"));
    // The code was changed after the form was shown, so the match below shows that it is read when
    // the keys are pressed.
    prompts_->answer(QStringLiteral("Abc1234"));
    QTest::keyClick(form->cxgCatalog, Qt::Key_D, Qt::KeyboardModifiers(Ctrl_Shift_Alt));
    QCOMPARE(tools_.callers, QList<QWidget *>{form.get()});
    QCOMPARE(prompts_->shown.size(), 1);
    // Not with only two of the three modifiers.
    QTest::keyClick(form->cxgCatalog, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    // Both counters stay at 1: the incomplete combination neither opens the tools nor asks for the
    // code.
    QCOMPARE(tools_.callers.size(), 1);
    QCOMPARE(prompts_->shown.size(), 1);
    IniFile(AppContext::iniPath())
        .writeString(QStringLiteral("CONFIG"), QStringLiteral("DeveloperAccessCode"), QString());
}

void TestBaseForms::focusedControlInDebugModeOnly()
{
    const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
    showActive(form.get());
    form->cxgCatalog->setFocus();
    QTest::keyClick(form->cxgCatalog, Qt::Key_F, Qt::KeyboardModifiers(Ctrl_Shift_Alt));
    // Outside debug mode this key does nothing at all; unlike the D combination it does not ask
    // for the access code.
    QVERIFY(prompts_->shown.isEmpty());

    SetDebugMode(true);
    QTest::keyClick(form->cxgCatalog, Qt::Key_F, Qt::KeyboardModifiers(Ctrl_Shift_Alt));
    // The message gives the object name and the class in parentheses, followed by a blank that
    // belongs to the expected text.
    QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("Focused control: cxgCatalog(TNvkDBGrid) ")});
    QVERIFY(tools_.callers.isEmpty());
}

void TestBaseForms::developerToolsRefused_data()
{
    QTest::addColumn<bool>("allowed");
    QTest::newRow("allowed") << true;
    QTest::newRow("refused by the form") << false;
}

void TestBaseForms::developerToolsRefused()
{
    // A class inside a function cannot carry Q_OBJECT, so for Qt's meta-object system this one is
    // still a TFrmOKTest.
    class TFrmNoTools : public TFrmOKTest {
    public:
        using TFrmOKTest::TFrmOKTest;
        bool AllowsDeveloperTools() const override { return false; }
    };
    QFETCH(bool, allowed);
    // Without the access code question in the way, the form's own answer is the one thing that
    // decides between the two rows.
    SetDebugMode(true);
    // Both branches give a unique pointer to TFrmOKTest, the second by conversion from the derived
    // class.
    const std::unique_ptr<TFrmOKTest> form =
        allowed ? TFrmBase::Create<TFrmOKTest>(nullptr) : TFrmBase::Create<TFrmNoTools>(nullptr);
    showActive(form.get());
    QTest::mouseDClick(form->pnlBotones(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    form->btnAceptar()->setFocus();
    QTest::keyClick(form->btnAceptar(), Qt::Key_D, Qt::KeyboardModifiers(Ctrl_Shift_Alt));
    // One opening comes from the double click and one from the keys, so a form that refuses has to
    // block both ways.
    QCOMPARE(tools_.callers.size(), allowed ? 2 : 0);
}

void TestBaseForms::noOpenerOpensNothing()
{
    // Removes the opener that init() has just installed.
    SetDebugToolsOpener({});
    // Without an opener the result is 0, the same value that the recorder gives when no reset is
    // wanted.
    QCOMPARE(ShowDebugTools(nullptr), 0);
}

void TestBaseForms::enterOnGrid_data()
{
    QTest::addColumn<QString>("state");  // "browse", "edit" or "insert"
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("called");
    QTest::newRow("browse, Enter") << "browse" << 0 << int(Qt::Key_Return) << true;
    // The keypad's Enter arrives with KeypadModifier set, which must not be taken for a real
    // modifier such as Shift.
    QTest::newRow("browse, keypad Enter") << "browse" << int(Qt::KeypadModifier) << int(Qt::Key_Enter) << true;
    // The handler is reserved for browsing: while a record is being edited or inserted, Enter does
    // not reach it.
    QTest::newRow("edit state") << "edit" << 0 << int(Qt::Key_Return) << false;
    QTest::newRow("insert state") << "insert" << 0 << int(Qt::Key_Return) << false;
    QTest::newRow("Shift+Enter") << "browse" << int(Qt::ShiftModifier) << int(Qt::Key_Return) << false;
    QTest::newRow("another key") << "browse" << 0 << int(Qt::Key_Space) << false;
}

void TestBaseForms::enterOnGrid()
{
    QFETCH(QString, state);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(bool, called);
    const auto form = TFrmBase::Create<TFrmGridTest>(nullptr);
    QList<QModelIndex> calls;
    // The handler records the index it is given, so the test can tell a call caused by Enter from
    // one caused by a click.
    form->cxgCatalog->SetOnCellDblClick([&calls](const QModelIndex &index) { calls.append(index); });
    showActive(form.get());
    form->cxgCatalog->setFocus();
    if (state == QLatin1String("edit"))
        form->memDatos->edit();
    else if (state == QLatin1String("insert"))
        form->memDatos->append();
    QTest::keyClick(form->cxgCatalog, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(calls.size(), called ? 1 : 0);
    // Enter passes an invalid index, so a handler must not rely on its row or column.
    if (called)
        QVERIFY(!calls[0].isValid());
    QVERIFY(form->isVisible());  // Enter never closes the window
    // Leaves the edit or insert state, which also discards the appended record, so that the double
    // click below starts from browsing in every row.
    if (state != QLatin1String("browse"))
        form->memDatos->cancel();

    // A real double click hands over the cell.
    calls.clear();
    // Index (1, 1) is Luis in the Nombre column. visualRect() answers in the coordinates of the
    // viewport, which is why the mouse events are sent there and not to the grid.
    const QRect cell = form->cxgCatalog->visualRect(form->cxgCatalog->model()->index(1, 1));
    // press, release, double click, release: as the window system delivers a double click
    QWidget *cells = form->cxgCatalog->viewport();
    QTest::mouseClick(cells, Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(cells, Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseRelease(cells, Qt::LeftButton, Qt::NoModifier, cell.center());
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls[0].row(), 1);
}

void TestBaseForms::okCancelButtons()
{
    const auto form = TFrmBase::Create<TFrmOKTest>(nullptr);
    showActive(form.get());
    QCOMPARE(form->actOK()->text(), QStringLiteral("&Aceptar"));
    QCOMPARE(form->actCancel()->text(), QStringLiteral("&Cancelar"));
    QPushButton *ok = form->btnAceptar();
    QPushButton *cancel = form->btnCancelar();
    QCOMPARE(ok->text(), QStringLiteral("&Aceptar"));
    QCOMPARE(cancel->text(), QStringLiteral("&Cancelar"));
    QCOMPARE(ok->size(), QSize(81, 28));
    QCOMPARE(cancel->size(), QSize(81, 28));
    QVERIFY(ok->font().bold());
    // The buttons are 81 pixels wide, so 87 from one left edge to the next leaves a gap of 6.
    QCOMPARE(cancel->x() - ok->x(), 87);
    QCOMPARE(ok->y(), cancel->y());
    const QWidget *panel = form->pnlBotones();
    QCOMPARE(cancel->parentWidget(), panel);
    // QRect::right() is x + width - 1, so the difference is the gap plus one: under 12 allows at
    // most 10 free pixels, and under 10 below the button at most 8.
    QVERIFY(panel->width() - cancel->geometry().right() < 12);
    QVERIFY(panel->height() - cancel->geometry().bottom() < 10);
    QVERIFY(ok->x() > panel->width() / 2);
}

void TestBaseForms::acceptFlow_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("reasons");
    QTest::addColumn<bool>("acceptAllowed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("result");  // 0: still open
    QTest::newRow("valid") << true << QStringList() << true << QString() << int(Prompts::mrOk);
    // A refusal by BeforeAccept leaves the dialog open and shows no message of its own.
    QTest::newRow("valid, BeforeAccept refuses") << true << QStringList() << false << QString() << 0;
    QTest::newRow("invalid, no reasons") << false << QStringList() << true << QString() << 0;
    // "falta el NOMBRE" is lower-cased, capitalised, and given a dash and a full stop: "- Falta el
    // nombre." A reason ending in a colon gets no full stop. The prefix \* keeps the text as
    // written, without dash or stop. A line break inside a reason becomes \r\n plus two blanks,
    // and the full stop goes after its last line.
    QTest::newRow("invalid, reasons")
        << false
        << QStringList{QStringLiteral("falta el NOMBRE"), QStringLiteral("\\*Texto TAL CUAL"),
                       QStringLiteral("la ruta no existe:"), QStringLiteral("sin acceso\n/ruta/Clips")}
        << true
        << QStringLiteral(
               "No es posible aceptar por las siguientes causas:\r\n\r\n- Falta el nombre.\r\nTexto TAL CUAL"
               "\r\n- La ruta no existe:\r\n- Sin acceso.\r\n  /ruta/clips.")
        << 0;
}

void TestBaseForms::acceptFlow()
{
    QFETCH(bool, valid);
    QFETCH(QStringList, reasons);
    QFETCH(bool, acceptAllowed);
    QFETCH(QString, message);
    QFETCH(int, result);
    const auto form = TFrmBase::Create<TFrmOKTest>(nullptr);
    form->valid = valid;
    form->reasons = reasons;
    form->acceptAllowed = acceptAllowed;
    showActive(form.get());
    QTest::mouseClick(form->btnAceptar(), Qt::LeftButton);

    // Validation comes first: BeforeAccept is called once if it passes and not at all if it fails.
    QCOMPARE(form->beforeAcceptCalls, valid ? 1 : 0);
    QCOMPARE(form->isVisible(), result == 0);
    // The result stays 0 while the dialog is open, so a refused accept leaves no trace in it.
    QCOMPARE(form->result(), result);
    if (message.isEmpty()) {
        QVERIFY(prompts_->shown.isEmpty());
    } else {
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Error));
        QCOMPARE(prompts_->shown[0].buttons, int(Prompts::Ok));
        // The reasons are shown together in one error box, compared here down to its line breaks.
        QCOMPARE(prompts_->shown[0].text, message);
    }
}

void TestBaseForms::cancelFlow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("button") << "button" << true;
    QTest::newRow("button, BeforeCancel refuses") << "button" << false;
    QTest::newRow("Escape") << "escape" << true;
    QTest::newRow("Escape, BeforeCancel refuses") << "escape" << false;
    // Closing the window takes the same way as the Cancel button and gives mrCancel.
    QTest::newRow("window closed") << "close" << true;
}

void TestBaseForms::cancelFlow()
{
    QFETCH(QString, how);
    QFETCH(bool, allowed);
    const auto form = TFrmBase::Create<TFrmOKTest>(nullptr);
    form->cancelAllowed = allowed;
    showActive(form.get());
    // Escape is sent to the OK button and not to the form, so the test also shows that the key
    // gets from a focused child to the dialog.
    if (how == QLatin1String("button"))
        QTest::mouseClick(form->btnCancelar(), Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(form->btnAceptar(), Qt::Key_Escape);
    else
        form->close();
    QCOMPARE(form->isVisible(), !allowed);
    QCOMPARE(form->result(), allowed ? int(Prompts::mrCancel) : 0);
    // Cancelling must not run the hook of the accepting side.
    QCOMPARE(form->beforeAcceptCalls, 0);
}

void TestBaseForms::executeModalReturnsModalResult()
{
    bool missed = false;
    // The action has to be registered first, because ExecuteModal does not return until the dialog
    // is closed. The click on OK is what ends it.
    WhenModal<TFrmOKTest>([](TFrmOKTest *form) { form->btnAceptar()->click(); }, &missed);
    QCOMPARE(TFrmBase::ExecuteModal<TFrmOKTest>(), int(Prompts::mrOk));
    QVERIFY(!missed);
}

void TestBaseForms::showEmbeddedReplacesTheEmbeddedForm()
{
    QWidget host;
    host.resize(300, 200);
    host.show();
    // QPointer turns null when its form is destroyed, which is how the replacement is noticed
    // below.
    QPointer<TFrmOKTest> first = TFrmBase::ShowEmbedded<TFrmOKTest>(&host);
    QCOMPARE(TFrmBase::EmbeddedForm(), first.data());
    // The embedded form is a child widget of the host and not a window of its own.
    QVERIFY(!first->isWindow());
    QCOMPARE(first->parentWidget(), &host);
    TFrmOKTest *second = TFrmBase::ShowEmbedded<TFrmOKTest>(&host);
    // The first form must already be gone when the second call returns, so pointers to an embedded
    // form must not be kept across another ShowEmbedded.
    QVERIFY(first.isNull());
    QCOMPARE(TFrmBase::EmbeddedForm(), second);
    QVERIFY(second->isVisible());
    // The size may settle a few event loop passes later, so the comparison is repeated until the
    // form fills the 300 x 200 host.
    QTRY_COMPARE(second->geometry(), host.rect());
}

void TestBaseForms::logActivityForwardsItsArguments()
{
    // Without a connection the default one is used: Config.db, where no activity log is kept.
    const auto form = TFrmBase::Create<TFrmOKTest>(nullptr);
    // This check needs no server, so it stands before the part that works on MySQL.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, form->LogActivity(QStringLiteral("Prueba")));

    REQUIRE_MYSQL(server);
    TestEnvironment::writeMySqlSettings(server);
    {
        // Connects to the server's own database because fidelos_forms may not exist yet; the block
        // closes this connection before the log is opened.
        const auto admin = NuevaConeccion(server.host, QStringLiteral("mysql"), server.user, server.password);
        QVERIFY(admin);
        // Removes what an earlier run may have left, so the rows read below come from this test.
        EjecutaSQL(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS fidelos_forms"));
        EjecutaSQL(admin.get(), QStringLiteral("CREATE DATABASE fidelos_forms"));
    }
    SetTablaRevisada(false);
    const auto log = NuevaConeccion(server.host, QStringLiteral("fidelos_forms"), server.user, server.password);
    QVERIFY(log);
    // The quotes and the backslash would break or change the statement if the text were not
    // escaped, so the row must give them back unchanged.
    const QString action = QStringLiteral("Editar TfrmEstacion ID = 5 (Radio 'Uno' \\ Norte)");
    // The result is the ID of the new row, which the query below uses to read back exactly that
    // entry.
    const qint64 id = form->LogActivity(action, QStringLiteral("ana"), 5, QStringLiteral("Estaciones"), log.get());
    QVERIFY(id > 0);
    const auto row = TFrmBase::OpenQuery(
        QStringLiteral("SELECT Accion, Usuario, IDObjeto, Objeto FROM ActivityLog WHERE ID = %1").arg(id), log.get());
    QCOMPARE(row->recordCount(), 1);
    QCOMPARE(row->value(QStringLiteral("Accion")).toString(), action);
    QCOMPARE(row->value(QStringLiteral("Usuario")).toString(), QStringLiteral("ana"));
    QCOMPARE(row->value(QStringLiteral("IDObjeto")).toInt(), 5);
    QCOMPARE(row->value(QStringLiteral("Objeto")).toString(), QStringLiteral("Estaciones"));

    // Logs an entry with neither user nor object. An empty object name is stored as NULL, while
    // the user is merely expected to read back as empty.
    const qint64 plain = form->LogActivity(QStringLiteral("Sin objeto"), QString(), -1, QString(), log.get());
    const auto plainRow = TFrmBase::OpenQuery(
        QStringLiteral("SELECT Usuario, Objeto FROM ActivityLog WHERE ID = %1").arg(plain), log.get());
    QCOMPARE(plainRow->value(QStringLiteral("Usuario")).toString(), QString());
    QVERIFY(plainRow->value(QStringLiteral("Objeto")).isNull());
}

// The forms are widgets and need the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestBaseForms)
#include "tst_BaseForms.moc"

// The data set viewer of the developer tools: the data sets it lists for a form and its controls, what it
// shows of each, its filter and switches, its menus, and its windows that free themselves.

#include "common/ModalWindows.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "db/NvkDBUtils.h"
#include "forms/BtnPanelBaseFrm.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"
#include "support/DebugGrid.h"
#include "support/ElidedLabel.h"
#include "support/QryBrowserFrm.h"
#include "support/ViewDatasetFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Both queries of the test form run this text, and the SQL box, the clipboard, the saved file and
// the query browser are compared with it character by character. The ORDER BY fixes the row order,
// so row index 2 is Eva.
const QString QuerySql = QStringLiteral("SELECT ID, Nombre FROM Datos ORDER BY ID");

// Builds an open table with three rows: 1 Ana Puebla, 2 Luis Toluca, 3 Eva Puebla. The expected
// counts of the filter test come from these rows, so changing them breaks it. The owner places the
// table in an object tree, which decides the name the viewer lists it under; with a null owner the
// caller must free it.
MemTable *personas(QObject *owner, const QString &name)
{
    auto *table = new MemTable(owner);
    table->setObjectName(name);
    table->setTag(3);
    table->addField(QStringLiteral("ID"), DataSet::ftInteger);
    table->addField(QStringLiteral("Nombre"), DataSet::ftString, 40);
    table->addField(QStringLiteral("Ciudad"), DataSet::ftString, 40);
    table->open();
    const QStringList names{QStringLiteral("Ana"), QStringLiteral("Luis"), QStringLiteral("Eva")};
    const QStringList cities{QStringLiteral("Puebla"), QStringLiteral("Toluca"), QStringLiteral("Puebla")};
    // The two lists are read in step and only the length of names bounds the loop, so cities needs
    // at least as many entries.
    for (int i = 0; i < names.size(); ++i) {
        table->append();
        table->setValue(0, i + 1);
        table->setValue(1, names[i]);
        table->setValue(2, cities[i]);
        table->post();
    }
    return table;
}

// A window with data sets on itself, on a named panel, inside an unnamed container of that panel, two
// queries (one closed) and one entry it adds on its own.
class TFrmVistaTest : public TFrmBtnPanelBase {
    Q_OBJECT

public:
    // The calculated table gets no owner, so it is outside the window's object tree and can reach
    // the viewer only through AddDebugDataSets. The connection must already be connected and hold
    // the table Datos, because qryDatos is opened here.
    TFrmVistaTest(Creation creation, QWidget *Owner, NvkConnection *connection)
        : TFrmBtnPanelBase(creation, Owner),
          calculada_(personas(nullptr, QStringLiteral("memCalculada")))
    {
        setObjectName(QStringLiteral("FrmVistaTest"));
        setWindowTitle(QStringLiteral("Vista de prueba"));
        memDatos = personas(this, QStringLiteral("memDatos"));
        pnlDatos = new QWidget(this);
        pnlDatos->setObjectName(QStringLiteral("pnlDatos"));
        personas(pnlDatos, QStringLiteral("memHijo"));
        // The container is left without a name on purpose of the expected entry
        // "pnlDatos.memInterno": the prefix comes from the nearest named parent, not from the
        // direct one.
        personas(new QWidget(pnlDatos), QStringLiteral("memInterno"));
        InsertClientWidget(pnlDatos, 1);
        qryDatos = query(QStringLiteral("qryDatos"), connection);
        qryDatos->open();
        // The pointer is not kept because the window owns the query. It stays closed so that
        // choosing it brings up the "no está abierto" message.
        query(QStringLiteral("qryCerrada"), connection);
        resize(400, 300);
    }

    // Only a plain pointer is handed over; the window keeps ownership. The viewer lists the entry
    // under the label given here, "Calculada", and not under the object name "memCalculada".
    void AddDebugDataSets(DebugDataSetList &List) override
    {
        List.append({QStringLiteral("Calculada"), calculada_.get()});
    }

    // Owned by the window as its parent. dataSetFreedWhileListed deletes the table through this
    // pointer, which must not be used after that.
    MemTable *memDatos;
    QWidget *pnlDatos;
    TNVKZQuery *qryDatos;

private:
    TNVKZQuery *query(const QString &name, NvkConnection *connection)
    {
        auto *result = new TNVKZQuery(this);
        result->setObjectName(name);
        result->setTag(3);
        result->setConnection(connection);
        result->setSQL(QuerySql);
        return result;
    }

    // Held here because the table has no parent to free it. As a member it is destroyed before the
    // base class part of the window.
    std::unique_ptr<MemTable> calculada_;
};

// A window without data sets, and one with a single data set.
class TFrmVaciaTest : public TFrmBase {
    Q_OBJECT

public:
    // With withOne false the viewer has nothing to list; with true it finds exactly one data set,
    // the case in which it chooses without being asked.
    TFrmVaciaTest(Creation creation, QWidget *Owner, bool withOne) : TFrmBase(creation, Owner)
    {
        setObjectName(QStringLiteral("FrmVaciaTest"));
        if (withOne)
            personas(this, QStringLiteral("memUnica"));
    }
};

// Returns the entries in the order shown, so comparing the whole list checks the sorting as well
// as the names.
QStringList chooserItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// Picks an entry by its exact text, as a user would from the list. QVERIFY2 returns only from this
// helper: when the name is missing the failure is recorded, the choice stays as it was and the
// calling test goes on. Choosing the entry that is already current emits no change signal.
void choose(TFrmViewDataset *viewer, const QString &name)
{
    const int index = viewer->cboDebug()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    viewer->cboDebug()->setCurrentIndex(index);
}

// Reads the full text and not the displayed one, which may be shortened to fit. A missing label
// gives "(none)", so the comparison fails with a readable message where a null pointer would
// crash.
QString labelText(QWidget *viewer, const char *name)
{
    auto *label = viewer->findChild<TElidedLabel *>(QLatin1String(name));
    return label ? label->FullText() : QStringLiteral("(none)");
}

// Collects only visible viewers, so one that was closed but still waits for its deferred deletion
// is not counted. The order of topLevelWidgets is not defined, and callers must not rely on it.
QList<TFrmViewDataset *> viewers()
{
    QList<TFrmViewDataset *> result;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *viewer = qobject_cast<TFrmViewDataset *>(window); viewer && viewer->isVisible())
            result << viewer;
    }
    return result;
}

// Types with key events because setText would also change a read-only field, and the read-only
// case must leave it untouched. Selecting all and pressing Delete clears the old text, and Return
// commits the new one.
void setFilter(TFrmViewDataset *viewer, const QString &text)
{
    viewer->edFilter()->setFocus();
    viewer->edFilter()->selectAll();
    QTest::keyClick(viewer->edFilter(), Qt::Key_Delete);
    QTest::keyClicks(viewer->edFilter(), text);
    QTest::keyClick(viewer->edFilter(), Qt::Key_Return);
}

// The texts keep their ampersands, so a comparison also pins the Alt key of each entry and the
// order in the menu.
QStringList actionTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QAction *action : widget->actions())
        texts << action->text();
    return texts;
}

}  // namespace

// Qt Test runs initTestCase once, then init and cleanup around each test function and each data
// row. The connection and the main source are shared by the whole run, while the form and the
// prompts are new for each test.
class TestViewDatasetFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The temporary folder comes first because the database file is created in it, and the table
    // must exist before init builds a form that opens a query on it. principal_ is a plain object
    // with one table and serves as the viewer's second source.
    void initTestCase()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        connection_.setObjectName(QStringLiteral("dbPrueba"));
        connection_.setProtocol(QStringLiteral("sqlite-3"));
        connection_.setDatabase(QDir(appDir_->path()).filePath(QStringLiteral("Prueba.db")));
        connection_.connect();
        EjecutaSQL(&connection_, QStringLiteral("CREATE TABLE Datos (ID integer, Nombre varchar(40))"));
        EjecutaSQL(&connection_, QStringLiteral("INSERT INTO Datos VALUES (1, 'Ana'), (2, 'Luis'), (3, 'Eva')"));
        principal_.setObjectName(QStringLiteral("FrmPrincipal"));
        personas(&principal_, QStringLiteral("memPrincipal"));
    }

    // The prompts are installed before the form exists, so messages are recorded from the start.
    // Tests rely on the record being empty here, for example when they expect exactly one entry in
    // shown.
    void init()
    {
        prompts_ = TestPrompts::install();
        form_ = TFrmBase::Create<TFrmVistaTest>(nullptr, &connection_);
        form_->show();
    }

    // Runs after a failed test too, so no window leaks into the next one. Freeing the form takes
    // along the viewers tied to it; viewers() is called afterwards so that only those still alive
    // are deleted. It returns a separate list, which the deletions do not disturb.
    void cleanup()
    {
        form_.reset();
        for (TFrmViewDataset *viewer : viewers())
            delete viewer;
    }

    void listsTheDataSetsOfTheFormAndItsControls()
    {
        // The second argument is the extra source. Its data sets carry its object name as a
        // prefix, while those directly on the form appear without one.
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), &principal_);
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Ver dataset de la forma: Vista de prueba"));
        QCOMPARE(chooserItems(viewer->cboDebug()),
                 (QStringList{QStringLiteral("Calculada"), QStringLiteral("FrmPrincipal.memPrincipal"),
                              QStringLiteral("memDatos"), QStringLiteral("pnlDatos.memHijo"),
                              QStringLiteral("pnlDatos.memInterno"), QStringLiteral("qryCerrada"),
                              QStringLiteral("qryDatos")}));
        // With several, none is chosen yet.
        QCOMPARE(viewer->cboDebug()->currentIndex(), -1);
        QCOMPARE(viewer->ShownDataSet(), nullptr);
        QVERIFY(prompts_->shown.isEmpty());
    }

    void formWithoutDataSets()
    {
        const auto empty = TFrmBase::Create<TFrmVaciaTest>(nullptr, false);
        // Declared after the form, so it is destroyed first and does not outlive what it lists.
        // With no form given yet, the title is the general one.
        TFrmViewDataset viewer(nullptr, false);
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Ver dataset de una forma"));
        viewer.FillFromForm(empty.get());
        QCOMPARE(viewer.cboDebug()->count(), 0);
        QCOMPARE(viewer.dbtvDebug()->model()->columnCount(), 0);
        QCOMPARE(viewer.dbtvDebug()->model()->rowCount(), 0);
        QVERIFY(viewer.memSQL()->toPlainText().isEmpty());
        QCOMPARE(labelText(&viewer, "lblConeccion"), QStringLiteral("Conección: "));
        QVERIFY(!viewer.chkActive()->isChecked());
    }

    void singleDataSetIsShownAtOnce()
    {
        const auto single = TFrmBase::Create<TFrmVaciaTest>(nullptr, true);
        TFrmViewDataset viewer(nullptr, false);
        viewer.FillFromForm(single.get());
        QCOMPARE(chooserItems(viewer.cboDebug()), QStringList{QStringLiteral("memUnica")});
        QCOMPARE(viewer.cboDebug()->currentIndex(), 0);
        QCOMPARE(viewer.ShownDataSet()->objectName(), QStringLiteral("memUnica"));
        QCOMPARE(viewer.dbtvDebug()->VisibleRowCount(), 3);
        // Listed again under the second source's name, it keeps its own entry.
        viewer.AddSecondSource(single.get());
        // The prefixed entry sorts first and pushes "memUnica" from index 0 to index 1. That is
        // why the next check compares the current text and not the index.
        QCOMPARE(chooserItems(viewer.cboDebug()),
                 (QStringList{QStringLiteral("FrmVaciaTest.memUnica"), QStringLiteral("memUnica")}));
        QCOMPARE(viewer.cboDebug()->currentText(), QStringLiteral("memUnica"));
    }

    void showsQueryAndTable()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        choose(viewer, QStringLiteral("qryDatos"));
        QCOMPARE(viewer->ShownDataSet(), form_->qryDatos);
        QCOMPARE(viewer->memSQL()->toPlainText(), QuerySql);
        QVERIFY(viewer->memSQL()->isReadOnly());
        QCOMPARE(labelText(viewer, "lblConeccion"), QStringLiteral("Conección: dbPrueba"));
        // The test connection is given a database file but no server, so only the caption remains.
        QCOMPARE(labelText(viewer, "lblServidor"), QStringLiteral("Servidor: "));
        QCOMPARE(labelText(viewer, "lblBD"), QStringLiteral("BD: ") + connection_.database());
        QCOMPARE(viewer->dbtvDebug()->model()->columnCount(), 2);
        // Third row, second column: the query returns ID and Nombre, and the row with ID 3 is Eva.
        QCOMPARE(viewer->dbtvDebug()->model()->index(2, 1).data().toString(), QStringLiteral("Eva"));
        QVERIFY(viewer->chkReadOnly()->isChecked());
        QVERIFY(viewer->chkActive()->isChecked());
        // The box shows the state of the data set but cannot be used while the viewer is
        // read-only, which is how it starts.
        QVERIFY(!viewer->chkActive()->isEnabled());
        QVERIFY(!viewer->chkFiltered()->isChecked());
        QVERIFY(viewer->edFilter()->isReadOnly());

        choose(viewer, QStringLiteral("pnlDatos.memHijo"));
        QCOMPARE(viewer->ShownDataSet()->objectName(), QStringLiteral("memHijo"));
        // A memory table has neither SQL nor a connection, so whatever the query left in these
        // fields must be cleared on the change.
        QVERIFY(viewer->memSQL()->toPlainText().isEmpty());
        QCOMPARE(labelText(viewer, "lblConeccion"), QStringLiteral("Conección: "));
        QCOMPARE(labelText(viewer, "lblBD"), QStringLiteral("BD: "));
        QCOMPARE(viewer->dbtvDebug()->model()->columnCount(), 3);
        QVERIFY(prompts_->shown.isEmpty());

        choose(viewer, QStringLiteral("qryCerrada"));
        // The closed query can still be chosen: the viewer tells it once, leaves the active box
        // off and shows no rows. The earlier choices gave no message, so the list holds just this
        // one.
        QCOMPARE(prompts_->texts(), QStringList{QStringLiteral("El dataset no está abierto")});
        QVERIFY(!viewer->chkActive()->isChecked());
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 0);
    }

    void filterHidesRowsInTheViewerOnly()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        // The filter is entered with simulated keys and focus, so the window has to be active
        // first.
        QApplication::setActiveWindow(viewer);
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        choose(viewer, QStringLiteral("memDatos"));
        // Read-only: the filter cannot be typed.
        setFilter(viewer, QStringLiteral("ID = 1"));
        QVERIFY(viewer->edFilter()->text().isEmpty());

        viewer->chkReadOnly()->click();
        QVERIFY(!viewer->edFilter()->isReadOnly());
        setFilter(viewer, QStringLiteral("Ciudad = 'Puebla'"));
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 3);  // not filtered yet
        viewer->chkFiltered()->click();
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 2);
        // With Luis hidden, Puebla leaves Ana at row 0 and Eva at row 1.
        QCOMPARE(viewer->dbtvDebug()->model()->index(1, 1).data().toString(), QStringLiteral("Eva"));
        // Editing the text applies it.
        setFilter(viewer, QStringLiteral("Nombre like 'L%'"));
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 1);
        // The form's own table still counts three records while the viewer shows one, so the
        // filter does not reach the data set.
        QCOMPARE(form_->memDatos->recordCount(), 3);

        // A wrong filter is told and filtering goes off.
        setFilter(viewer, QStringLiteral("Ciudad = "));
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown[0].text,
                 QStringLiteral("EDatabaseError: Expression expected but end of expression found"));
        QCOMPARE(prompts_->shown[0].icon, int(Prompts::Icon::Error));
        QVERIFY(!viewer->chkFiltered()->isChecked());
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 3);

        // Another data set drops the filter; coming back shows the data set as it is.
        setFilter(viewer, QStringLiteral("ID > 1"));
        // The failed filter switched filtering off, so the new text has no effect until the box is
        // clicked. Then ID > 1 keeps rows 2 and 3.
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 3);
        viewer->chkFiltered()->click();
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 2);
        choose(viewer, QStringLiteral("pnlDatos.memHijo"));
        QVERIFY(!viewer->chkFiltered()->isChecked());
        QVERIFY(viewer->edFilter()->text().isEmpty());
        choose(viewer, QStringLiteral("memDatos"));
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 3);
    }

    void activeOpensAndCloses()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        choose(viewer, QStringLiteral("qryDatos"));
        QVERIFY(!viewer->chkActive()->isEnabled());
        viewer->chkReadOnly()->click();
        QVERIFY(viewer->chkActive()->isEnabled());
        QCOMPARE(viewer->dbtvDebug()->selectionBehavior(), QAbstractItemView::SelectItems);
        viewer->chkActive()->click();
        // The switch acts on the form's own query, not on a copy, so the form sees it closed and
        // later open again.
        QVERIFY(!form_->qryDatos->isActive());
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 0);
        viewer->chkActive()->click();
        QVERIFY(form_->qryDatos->isActive());
        QCOMPARE(viewer->dbtvDebug()->VisibleRowCount(), 3);
        // The switch follows the data set when the form closes it.
        form_->qryDatos->close();
        QVERIFY(!viewer->chkActive()->isChecked());
        viewer->chkReadOnly()->click();
        QVERIFY(!viewer->chkActive()->isEnabled());
        // Going back to read-only restores whole-row selection; single cells can be selected only
        // while editing is allowed.
        QCOMPARE(viewer->dbtvDebug()->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void modelessWindowsFreeThemselves()
    {
        // A QPointer turns null when its object is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<TFrmViewDataset> first = TFrmViewDataset::ShowModeless(form_.get(), &principal_);
        QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
        first->findChild<QPushButton *>(QStringLiteral("btnNuevaVentana"))->click();
        const QList<TFrmViewDataset *> open = viewers();
        QCOMPARE(open.size(), 2);
        // The list has no fixed order, so the new window is whichever entry is not the first.
        QPointer<TFrmViewDataset> second = open[0] == first ? open[1] : open[0];
        QVERIFY(second->Modeless());
        QVERIFY(!second->isModal());
        QCOMPARE(chooserItems(second->cboDebug()), chooserItems(first->cboDebug()));

        second->findChild<QPushButton *>(QStringLiteral("btnCerrar"))->click();
        // Delete on close only posts a deferred deletion. It is delivered here by hand, since no
        // event loop runs between the click and the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
        QVERIFY(first);
        first->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());

        // A viewer goes with the form it shows.
        QPointer<TFrmViewDataset> third = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        // No posted events are processed after this, so the check requires the viewer to be gone
        // by the time the form is freed.
        form_.reset();
        QVERIFY(third.isNull());
    }

    void modalViewerOpensModalWindows()
    {
        QList<QWidget *> seen;
        bool secondModal = false;
        ModalScript script;
        // ShowModal returns only after the window closes, so the steps are registered beforehand.
        // They run in order: the first viewer opens a second, the second closes itself, and the
        // first, on top again, closes. seen therefore holds first, second, first.
        script.when(QStringLiteral("FrmViewDataset"), [&seen](QWidget *w) {
            seen << w;
            ModalScript::click(w, QStringLiteral("btnNuevaVentana"));
        });
        script.when(QStringLiteral("FrmViewDataset"), [&](QWidget *w) {
            seen << w;
            // Recorded while the window is open, because it may no longer exist once ShowModal has
            // returned.
            secondModal = w->isModal() && !static_cast<TFrmViewDataset *>(w)->Modeless()
                          && !w->testAttribute(Qt::WA_DeleteOnClose);
            ModalScript::click(w, QStringLiteral("btnCerrar"));
        });
        script.when(QStringLiteral("FrmViewDataset"), [&seen](QWidget *w) {
            seen << w;
            ModalScript::click(w, QStringLiteral("btnCerrar"));
        });
        TFrmViewDataset::ShowModal(form_.get(), nullptr, nullptr);
        QVERIFY(script.finished());
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen[0] != seen[1]);
        QCOMPARE(seen[2], seen[0]);
        QVERIFY(secondModal);
        QVERIFY(viewers().isEmpty());
    }

    void dataSetFreedWhileListed()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        choose(viewer, QStringLiteral("memDatos"));
        // Deletes the data set being shown behind the viewer's back. The viewer must drop the
        // entry, forget the shown data set and empty the grid.
        delete form_->memDatos;
        QVERIFY(!chooserItems(viewer->cboDebug()).contains(QStringLiteral("memDatos")));
        QCOMPARE(viewer->ShownDataSet(), nullptr);
        QCOMPARE(viewer->dbtvDebug()->model()->columnCount(), 0);
    }

    void menus()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        QCOMPARE(actionTexts(viewer->memSQL()),
                 (QStringList{QStringLiteral("Abrir en &Query Browser"), QStringLiteral("&Guardar en archivo"),
                              QStringLiteral("Co&piar a portapapeles")}));
        QCOMPARE(actionTexts(viewer->dbtvDebug()),
                 (QStringList{QStringLiteral("Apply &Best Fit"), QStringLiteral("Column Auto-&Width"),
                              QStringLiteral("&Tipo de dato de columna")}));
        choose(viewer, QStringLiteral("memDatos"));
        auto *tipo = viewer->findChild<QAction *>(QStringLiteral("actTipoDato"));
        // No column has been chosen yet, so the answer is "No asignado". After the header click
        // below it is the type of column 1, Nombre.
        tipo->trigger();
        QHeaderView *header = viewer->dbtvDebug()->horizontalHeader();
        // Mouse events go to the viewport, since the header is a scroll area. The point lies 5
        // pixels inside the left edge of section 1 and halfway down, so it hits that column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        tipo->trigger();
        QCOMPARE(prompts_->texts(), (QStringList{QStringLiteral("No asignado"), QStringLiteral("ftString")}));

        viewer->findChild<QAction *>(QStringLiteral("actColumnAutoWidth"))->trigger();
        QVERIFY(viewer->dbtvDebug()->ColumnAutoWidth());
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        // Best fit and automatic width exclude each other: applying it turns the automatic width
        // off, and the columns can be dragged again.
        viewer->findChild<QAction *>(QStringLiteral("actApplyBestFit"))->trigger();
        QVERIFY(!viewer->dbtvDebug()->ColumnAutoWidth());
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);

        viewer->findChild<QAction *>(QStringLiteral("actCopiar"))->trigger();
        // memDatos is still shown and has no SQL, so the clipboard reads empty until the query is
        // chosen.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        choose(viewer, QStringLiteral("qryDatos"));
        viewer->findChild<QAction *>(QStringLiteral("actCopiar"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QuerySql);
    }

    void saveSql_data()
    {
        QTest::addColumn<bool>("ownFolder");
        QTest::newRow("executable's folder") << false;
        QTest::newRow("developer's folder") << true;
    }

    void saveSql()
    {
        QFETCH(bool, ownFolder);
        const QString folder = QDir(appDir_->path()).filePath(QStringLiteral("sql"));
        QDir().mkpath(folder);
        // Written before the viewer is opened and in both rows. The empty value in the first row
        // stands for no folder of the developer's own, and the suggestion then falls back to the
        // application folder.
        IniFile(AppContext::iniPath())
            .writeString(QStringLiteral("DEBUG"), QStringLiteral("CarpetaSQL"), ownFolder ? folder : QString());
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        choose(viewer, QStringLiteral("qryDatos"));
        const QString file = QDir(folder).filePath(QStringLiteral("guardado.sql"));
        // The answer is set before the action because the save prompt appears inside trigger(). It
        // is the same file in both rows; only the suggested path differs.
        prompts_->answer(file);
        viewer->findChild<QAction *>(QStringLiteral("actGuardarEnArchivo"))->trigger();
        QCOMPARE(prompts_->shown.size(), 1);
        QCOMPARE(prompts_->shown[0].kind, QStringLiteral("save"));
        QCOMPARE(prompts_->shown[0].caption, QStringLiteral("Guardar Query como ..."));
        // The suggested name is the query's object name plus ".sql". The configured folder needs a
        // slash added, while appDir() is joined as it is and so has to end with a separator.
        QCOMPARE(prompts_->shown[0].text,
                 (ownFolder ? folder + QLatin1Char('/') : AppContext::appDir()) + QStringLiteral("qryDatos.sql"));
        QCOMPARE(prompts_->shown[0].heading, QStringLiteral("*.sql (*.sql)|.sql"));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()), QuerySql);
    }

    void openInQueryBrowser()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), nullptr);
        choose(viewer, QStringLiteral("qryDatos"));
        NvkConnection *chosen = nullptr;
        QString text;
        // Starts at -1, a count no grid can have, so a step that never ran cannot pass for an
        // empty result.
        int rows = -1;
        ModalScript script;
        // The browser blocks trigger() until it closes, so its state is copied out in this step
        // and compared afterwards.
        script.when(QStringLiteral("FrmQryBrowser"), [&](QWidget *w) {
            auto *browser = static_cast<TFrmQryBrowser *>(w);
            chosen = browser->SelectedConnection();
            text = browser->memQry()->toPlainText();
            rows = browser->Grid()->VisibleRowCount();
            ModalScript::click(w, QStringLiteral("btnCerrar"));
        });
        viewer->findChild<QAction *>(QStringLiteral("actAbrirEnQryBrowser"))->trigger();
        QVERIFY(script.finished());
        // Compares addresses: the browser must use the very connection of the query, not another
        // one with the same settings.
        QCOMPARE(chosen, &connection_);
        QCOMPARE(text, QuerySql);
        QCOMPARE(rows, 3);
    }

    // Every switch, button and popup menu entry has an Alt key of its own; the grid is one Tab stop, the
    // SQL below it another, then the buttons.
    void everyButtonHasItsOwnAltKey()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), &principal_);
        const QStringList faults = ShortcutCheck::Faults(viewer);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        choose(viewer, QStringLiteral("qryDatos"));
        QApplication::setActiveWindow(viewer);
        QVERIFY(QTest::qWaitForWindowActive(viewer));
        TDebugGrid *grid = viewer->dbtvDebug();
        grid->setFocus(Qt::TabFocusReason);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Down moves within the grid, from row 0 to row 1, while Tab must leave it at once and not
        // step through the cells.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), 1);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), viewer->memSQL());
        QTest::keyClick(viewer->memSQL(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("btnNuevaVentana"));
        viewer->edFilter()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(viewer->edFilter(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
    }

    void looksRight()
    {
        TFrmViewDataset *viewer = TFrmViewDataset::ShowModeless(form_.get(), &principal_);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        choose(viewer, QStringLiteral("qryDatos"));
        for (const char *name : {"chkReadOnly", "chkActive", "chkFiltered", "btnNuevaVentana", "btnCerrar"}) {
            auto *widget = viewer->findChild<QWidget *>(QLatin1String(name));
            QVERIFY2(widget->width() >= widget->sizeHint().width(), name);
        }
        // The connection labels stay centred when the window is resized.
        for (const QSize &size : {QSize(900, 620), QSize(1200, 700)}) {
            viewer->resize(size);
            // Lets the resize and the layout take effect before positions are read.
            QCoreApplication::processEvents();
            auto *left = viewer->findChild<QWidget *>(QStringLiteral("lblConeccion"));
            auto *right = viewer->findChild<QWidget *>(QStringLiteral("lblBD"));
            const int leftGap = left->x();
            const int rightGap = viewer->width() - (right->x() + right->width());
            // The space left of the first label must match the space right of the last one. At a
            // width of 900, a first label starting at 100 needs a last one ending near 800; two
            // pixels of difference are allowed for rounding.
            QVERIFY2(qAbs(leftGap - rightGap) <= 2, qPrintable(QStringLiteral("%1 %2").arg(leftGap).arg(rightGap)));
            // With room to spare nothing is shortened.
            for (TElidedLabel *label : viewer->findChildren<TElidedLabel *>())
                QCOMPARE(label->text(), label->FullText());
        }
        // Optional: when the variable names a folder, a picture of the window is saved there for
        // viewing. Without it the test only checks.
        const QString folder = qEnvironmentVariable("FIDELOS_GRAB_DIR");
        if (!folder.isEmpty())
            viewer->grab().save(folder + QStringLiteral("/ViewDataset.png"));
    }

private:
    // Members are destroyed in reverse order, so the form with its queries goes before the
    // connection, and the connection before the temporary folder that holds its database file.
    std::unique_ptr<QTemporaryDir> appDir_;
    NvkConnection connection_;
    QObject principal_;
    std::unique_ptr<TFrmVistaTest> form_;
    TestPrompts *prompts_ = nullptr;
};

// Supplies main() with the application object that widgets need. The classes with Q_OBJECT are
// defined in this source file, so their moc output has to be included after them.
QTEST_MAIN(TestViewDatasetFrm)
#include "test_ViewDatasetFrm.moc"

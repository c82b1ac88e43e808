/*
 * Lists the data sets found under a form, and under an optional second object, and shows the
 * chosen one in a grid with its SQL and connection. The entries and the chooser's items keep the
 * same order, so an index means the same in both, and RefreshChooser must follow each change to
 * the entries. ShowDataSet switches the data set on view, and ShowState then brings the switches
 * into line with it. The data sets belong to others and may be freed at any moment: the pointers
 * held here become empty, and ForgetDataSet drops the entries.
 */
#include "support/ViewDatasetFrm.h"

#include "core/ActionHandler.h"
#include "core/GeneralErrorHandler.h"
#include "db/DataSetFilter.h"
#include "db/NvkConnection.h"
#include "db/NvkZQuery.h"
#include "forms/BaseFrm.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/Prompts.h"
#include "support/DebugGrid.h"
#include "support/ElidedLabel.h"
#include "support/QryBrowserFrm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace {

const QString Caption = QStringLiteral("Ver dataset de una forma");

// The folder offered for saving a query's SQL: the developers' own folder (INI DEBUG/CarpetaSQL) when it
// exists, else the records folder (the executable's folder, or the user's own one when installed).
QString sqlFolder()
{
    // The setting is read again on each call, so a change in the INI file applies to the next
    // save.
    const QString folder =
        IniFile(AppContext::iniPath()).readString(QStringLiteral("DEBUG"), QStringLiteral("CarpetaSQL"));
    // A folder that is missing, or a path that names a file, counts as not set. The slash is
    // needed because the caller appends the file name directly: "D:/sql" becomes "D:/sql/".
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return AppContext::recordsDir();
}

}  // namespace

TFrmViewDataset::TFrmViewDataset(QWidget *Owner, bool Modeless)
    : QDialog(Owner),
      modeless_(Modeless),
      cboDebug_(new QComboBox(this)),
      lblConeccion_(new TElidedLabel(QStringLiteral("lblConeccion"), this)),
      lblServidor_(new TElidedLabel(QStringLiteral("lblServidor"), this)),
      lblBD_(new TElidedLabel(QStringLiteral("lblBD"), this)),
      dbtvDebug_(new TDebugGrid(QStringLiteral("dbtvDebug"), this)),
      memSQL_(new QPlainTextEdit(this)),
      chkReadOnly_(new QCheckBox(QStringLiteral("&Read Only"), this)),
      chkActive_(new QCheckBox(QStringLiteral("&Active"), this)),
      chkFiltered_(new QCheckBox(QStringLiteral("&Filtered"), this)),
      edFilter_(new QLineEdit(this)),
      btnNuevaVentana_(new QPushButton(QStringLiteral("&Nueva ventana"), this)),
      btnCerrar_(new QPushButton(QStringLiteral("&Cerrar"), this)),
      actAbrirEnQryBrowser_(new QAction(QStringLiteral("Abrir en &Query Browser"), this)),
      actGuardarEnArchivo_(new QAction(QStringLiteral("&Guardar en archivo"), this)),
      actCopiar_(new QAction(QStringLiteral("Co&piar a portapapeles"), this)),
      actApplyBestFit_(new QAction(QStringLiteral("Apply &Best Fit"), this)),
      actColumnAutoWidth_(new QAction(QStringLiteral("Column Auto-&Width"), this)),
      actTipoDato_(new QAction(QStringLiteral("&Tipo de dato de columna"), this))
{
    setObjectName(QStringLiteral("FrmViewDataset"));
    setWindowTitle(Caption);
    // A modeless viewer is created with new and has to free itself on closing. The modal one lives
    // on the stack in ShowModal, and deleting it there would be an error.
    if (Modeless)
        setAttribute(Qt::WA_DeleteOnClose);

    cboDebug_->setObjectName(QStringLiteral("cboDebug"));
    cboDebug_->setMinimumWidth(280);
    cboDebug_->setMaxVisibleItems(25);
    chkReadOnly_->setObjectName(QStringLiteral("chkReadOnly"));
    chkReadOnly_->setChecked(true);
    chkActive_->setObjectName(QStringLiteral("chkActive"));
    chkFiltered_->setObjectName(QStringLiteral("chkFiltered"));
    edFilter_->setObjectName(QStringLiteral("edFilter"));
    edFilter_->setPlaceholderText(QStringLiteral("Filtro"));
    edFilter_->setMinimumWidth(220);
    memSQL_->setObjectName(QStringLiteral("memSQL"));
    // The SQL is only for reading here; to change and run it, the user opens it in the query
    // browser.
    memSQL_->setReadOnly(true);
    memSQL_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memSQL_->setContextMenuPolicy(Qt::ActionsContextMenu);
    memSQL_->addActions({actAbrirEnQryBrowser_, actGuardarEnArchivo_, actCopiar_});
    dbtvDebug_->setContextMenuPolicy(Qt::ActionsContextMenu);
    dbtvDebug_->addActions({actApplyBestFit_, actColumnAutoWidth_, actTipoDato_});
    btnNuevaVentana_->setObjectName(QStringLiteral("btnNuevaVentana"));
    btnCerrar_->setObjectName(QStringLiteral("btnCerrar"));
    for (QPushButton *button : {btnNuevaVentana_, btnCerrar_}) {
        // Enter in the filter box ends the editing. With an auto-default button in the dialog it
        // would also press that button.
        button->setAutoDefault(false);
        button->setMinimumWidth(110);
    }
    actAbrirEnQryBrowser_->setObjectName(QStringLiteral("actAbrirEnQryBrowser"));
    actGuardarEnArchivo_->setObjectName(QStringLiteral("actGuardarEnArchivo"));
    actCopiar_->setObjectName(QStringLiteral("actCopiar"));
    actApplyBestFit_->setObjectName(QStringLiteral("actApplyBestFit"));
    actColumnAutoWidth_->setObjectName(QStringLiteral("actColumnAutoWidth"));
    actTipoDato_->setObjectName(QStringLiteral("actTipoDato"));

    // Chooser and switches above; the connection labels centred below them (the layout keeps them
    // centred whatever the width); grid over the SQL; the buttons at the bottom right.
    auto *top = new QHBoxLayout;
    top->addWidget(cboDebug_, 1);
    top->addSpacing(12);
    top->addWidget(chkReadOnly_);
    top->addWidget(chkActive_);
    top->addWidget(chkFiltered_);
    top->addWidget(edFilter_, 1);

    auto *labels = new QHBoxLayout;
    labels->addStretch(1);
    labels->addWidget(lblConeccion_);
    labels->addSpacing(24);
    labels->addWidget(lblServidor_);
    labels->addSpacing(24);
    labels->addWidget(lblBD_);
    labels->addStretch(1);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splDataset"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(dbtvDebug_);
    splitter->addWidget(memSQL_);
    // The reverse of a fixed split: extra height goes to the grid, and the SQL below keeps its
    // own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({380, 110});

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnNuevaVentana_);
    bottom->addWidget(btnCerrar_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addLayout(labels);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(900, 620);
    // Tab follows the page: the chooser and the switches above, then the grid, the SQL and the buttons.
    const QList<QWidget *> tabOrder{cboDebug_,  chkReadOnly_, chkActive_,       chkFiltered_, edFilter_,
                                    dbtvDebug_, memSQL_,      btnNuevaVentana_, btnCerrar_};
    // Starts at 1 because each call links a widget to the one before it. The pairs must be set in
    // sequence, as each builds on the chain made so far.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(cboDebug_, &QComboBox::currentIndexChanged, this, &TFrmViewDataset::cboDebugChange);
    // The switches listen to clicked, which comes from the user, and not to toggled. ShowState can
    // therefore set the boxes without starting their handlers again.
    connectAction(chkReadOnly_, &QCheckBox::clicked, this, &TFrmViewDataset::chkReadOnlyClick);
    connectAction(chkActive_, &QCheckBox::clicked, this, &TFrmViewDataset::chkActiveClick);
    connectAction(chkFiltered_, &QCheckBox::clicked, this, &TFrmViewDataset::chkFilteredClick);
    // Raised on Enter or when the box loses the focus, not at each key, so a half-typed filter is
    // not applied.
    connect(edFilter_, &QLineEdit::editingFinished, this, &TFrmViewDataset::edFilterChange);
    connectAction(btnNuevaVentana_, &QPushButton::clicked, this, &TFrmViewDataset::btnNuevaVentanaClick);
    connectAction(btnCerrar_, &QPushButton::clicked, this, [this] { close(); });
    connectAction(actAbrirEnQryBrowser_, &QAction::triggered, this, &TFrmViewDataset::actAbrirEnQryBrowserExecute);
    connectAction(actGuardarEnArchivo_, &QAction::triggered, this, &TFrmViewDataset::actGuardarEnArchivoExecute);
    connectAction(actCopiar_, &QAction::triggered, this, &TFrmViewDataset::actCopiarExecute);
    connectAction(actApplyBestFit_, &QAction::triggered, this, &TFrmViewDataset::actApplyBestFitExecute);
    connectAction(actColumnAutoWidth_, &QAction::triggered, this, &TFrmViewDataset::actColumnAutoWidthExecute);
    connectAction(actTipoDato_, &QAction::triggered, this, &TFrmViewDataset::actTipoDatoExecute);

    // Puts the empty state in place: label captions, disabled query actions and switches that
    // match an empty grid. Without a data set no message appears.
    ShowDataSet(nullptr);
}

TFrmViewDataset::~TFrmViewDataset() = default;

TFrmViewDataset *TFrmViewDataset::ShowModeless(QWidget *Form, QObject *SecondSource)
{
    // Owned by the form's window, so it goes with the form and stays above it.
    auto *viewer = new TFrmViewDataset(Form ? Form->window() : nullptr, true);
    // The form goes first because FillFromForm clears the list, while AddSecondSource only adds to
    // it.
    viewer->FillFromForm(Form);
    viewer->AddSecondSource(SecondSource);
    viewer->show();
    // Has to come after show(), because the native window that it links does not exist before
    // then.
    viewer->FollowModalWindow();
    return viewer;
}

int TFrmViewDataset::ShowModal(QWidget *Form, QObject *SecondSource, QWidget *Owner)
{
    // A local object is enough because exec() returns only when the window is closed. Owner is
    // separate from Form so that a viewer opened from another viewer can belong to that one.
    TFrmViewDataset viewer(Owner, false);
    viewer.FillFromForm(Form);
    viewer.AddSecondSource(SecondSource);
    return viewer.exec();
}

void TFrmViewDataset::FollowModalWindow()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal == this || !modal->windowHandle() || !windowHandle())
        return;
    // Qt blocks input to windows that are not children of the active modal one. As its transient
    // child the viewer stays usable and above it.
    windowHandle()->setTransientParent(modal->windowHandle());
    // When that modal window is freed the search runs again, and the viewer attaches to the modal
    // window active then, if there is one.
    connect(modal, &QObject::destroyed, this, &TFrmViewDataset::FollowModalWindow);
}

void TFrmViewDataset::FillFromForm(QWidget *Form)
{
    form_ = Form;
    entries_.clear();
    if (Form) {
        setWindowTitle(QStringLiteral("Ver dataset de la forma: ") + Form->windowTitle());
        if (auto *base = qobject_cast<TFrmBase *>(Form)) {
            // The form can name data sets of its own accord. The walk over its children may meet
            // the same ones again, so a data set can be listed under more than one name.
            TFrmBase::DebugDataSetList list;
            base->AddDebugDataSets(list);
            for (const auto &[name, data] : std::as_const(list))
                AddEntry(name, data);
        }
        AddDataSets(Form, QString());
    }
    RefreshChooser();
    // A single data set is shown without asking. The chooser stands at -1 while nothing is shown,
    // so this raises the change signal and leads to ShowDataSet.
    if (entries_.size() == 1)
        cboDebug_->setCurrentIndex(0);
}

void TFrmViewDataset::AddSecondSource(QObject *Source)
{
    // Kept even when null, since btnNuevaVentanaClick passes it on to the next viewer.
    secondSource_ = Source;
    if (!Source)
        return;
    // The prefix tells these entries from the form's own: "qryA" under "dm1" is listed as
    // "dm1.qryA".
    AddDataSets(Source, Source->objectName() + QLatin1Char('.'));
    RefreshChooser();
}

// Walks the object tree depth first and builds dotted names on the way: a data set "qryA" on a
// panel "pnlTop" becomes "pnlTop.qryA" when the prefix was empty.
void TFrmViewDataset::AddDataSets(QObject *Source, const QString &Prefix)
{
    const QObjectList children = Source->children();
    for (QObject *child : children) {
        // A data set ends its branch. Children that are neither data sets nor widgets are passed
        // over together with whatever they own.
        if (auto *data = qobject_cast<DataSet *>(child)) {
            AddEntry(Prefix + data->objectName(), data);
        } else if (child->isWidgetType()) {
            auto *control = static_cast<QWidget *>(child);
            // A window of its own (a dialog the form opened, this viewer) is not part of the form.
            if (control->isWindow())
                continue;
            // Qt's own inner containers are not controls of the form and add nothing to the names.
            const QString name = control->objectName();
            // An unnamed or "qt_" container is still searched, only with the prefix unchanged: a
            // panel "pnlA" inside "qt_scrollarea_viewport" gives "pnlA.qryB", not a longer name.
            const bool named = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
            AddDataSets(control, named ? Prefix + name + QLatin1Char('.') : Prefix);
        }
    }
}

void TFrmViewDataset::AddEntry(const QString &Name, DataSet *Data)
{
    // AddDebugDataSets may supply a name without a data set; such a pair is left out.
    if (!Data)
        return;
    entries_.append({Name, Data});
    // A data set listed under several names needs one connection only, because ForgetDataSet
    // removes all its entries in a single pass.
    connect(Data, &QObject::destroyed, this, &TFrmViewDataset::ForgetDataSet, Qt::UniqueConnection);
}

void TFrmViewDataset::RefreshChooser()
{
    // Sorting has to precede the filling of the chooser, whose indexes must match. The stable sort
    // keeps names that differ only in case in the order they were added.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry &a, const Entry &b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
    // Clearing and refilling changes the current index several times. Unblocked, each change would
    // run ShowDataSet and put another data set on view.
    const QSignalBlocker blocker(cboDebug_);
    // The shown data set keeps its entry (by name, when it is listed under several).
    const QString shownName = cboDebug_->currentText();
    // Clearing also empties the current text, so the name had to be read first.
    cboDebug_->clear();
    int current = -1;
    for (int i = 0; i < entries_.size(); ++i) {
        cboDebug_->addItem(entries_[i].first);
        // The first entry of the shown data set is taken and gives way only to one with the old
        // name. If it stands at 2 and 5 and the old name is at 5, current becomes 2 and then 5; if
        // the name is at 2, it stays 2.
        if (shown_ && entries_[i].second == shown_ && (current < 0 || entries_[i].first == shownName))
            current = i;
    }
    // Needed even for -1, because the combo box selects its first item by itself when it is
    // filled.
    cboDebug_->setCurrentIndex(current);
}

void TFrmViewDataset::ForgetDataSet(QObject *)
{
    // The pointers of a data set being freed are already empty.
    entries_.removeIf([](const Entry &entry) { return entry.second.isNull(); });
    // The chooser's signals are blocked during this call, so it cannot clear the view by itself;
    // the check below does that.
    RefreshChooser();
    // An empty pointer here means that the freed data set was the one on view, or that nothing
    // was. Clearing again in the second case does no harm.
    if (!shown_)
        ShowDataSet(nullptr);
}

void TFrmViewDataset::cboDebugChange()
{
    // The index is -1 when nothing is chosen, and then the view is cleared.
    const int index = cboDebug_->currentIndex();
    ShowDataSet(index >= 0 && index < entries_.size() ? entries_[index].second.data() : nullptr);
}

void TFrmViewDataset::ShowDataSet(DataSet *Data)
{
    // Choosing the data set already on view keeps its filter. Null is not stopped here, because
    // the constructor and ForgetDataSet rely on it to reset every field.
    if (Data && Data == shown_)
        return;
    // Without this the previous data set would go on calling ShowState. One that was freed has
    // left the pointer empty, and Qt has already dropped its connections.
    if (shown_)
        disconnect(shown_, &DataSet::stateChanged, this, nullptr);
    shown_ = Data;
    // The grid drops the filter of the previous data set; the data set itself never had it.
    dbtvDebug_->SetDataSet(Data);
    {
        const QSignalBlocker blocker(edFilter_);
        // A filter is built for one data set, so its text goes when another takes its place.
        edFilter_->clear();
    }
    if (Data) {
        connect(Data, &DataSet::stateChanged, this, &TFrmViewDataset::ShowState);
        for (int i = 0; i < entries_.size(); ++i) {
            if (entries_[i].second == Data && cboDebug_->currentIndex() != i) {
                const QSignalBlocker blocker(cboDebug_);
                cboDebug_->setCurrentIndex(i);
                break;
            }
        }
    }
    // Only a TNVKZQuery has SQL and a connection to show. For any other data set, or none, the SQL
    // is empty, the labels keep just their captions and the two query actions are disabled.
    const auto *query = qobject_cast<TNVKZQuery *>(Data);
    const NvkConnection *connection = query ? query->connection() : nullptr;
    memSQL_->setPlainText(query ? query->sql() : QString());
    lblConeccion_->SetFullText(QStringLiteral("Conección: ") + (connection ? connection->objectName() : QString()));
    lblServidor_->SetFullText(QStringLiteral("Servidor: ") + (connection ? connection->hostName() : QString()));
    lblBD_->SetFullText(QStringLiteral("BD: ") + (connection ? connection->database() : QString()));
    actAbrirEnQryBrowser_->setEnabled(query != nullptr);
    actGuardarEnArchivo_->setEnabled(query != nullptr);
    ShowState();
    // A closed data set is still shown, with its SQL. The message comes last, when the window
    // behind it is complete.
    if (Data && !Data->isActive())
        Prompts::showMessage(QStringLiteral("El dataset no está abierto"));
}

// The one place that sets the switches, always from the data set and the grid and not from the
// last click. It also runs on stateChanged, so the boxes follow when the form itself opens or
// closes the data set.
void TFrmViewDataset::ShowState()
{
    const bool readOnly = chkReadOnly_->isChecked();
    dbtvDebug_->SetReadOnly(readOnly);
    chkActive_->setChecked(shown_ && shown_->isActive());
    // Opening or closing acts on the form's own data set, so it requires "Read Only" to be off.
    // The filter switch stays enabled because a filter affects this grid alone.
    chkActive_->setEnabled(shown_ && !readOnly);
    chkFiltered_->setChecked(dbtvDebug_->Filtered());
    chkFiltered_->setEnabled(shown_ != nullptr);
    edFilter_->setReadOnly(readOnly);
}

void TFrmViewDataset::chkReadOnlyClick() { ShowState(); }

void TFrmViewDataset::chkActiveClick()
{
    if (!shown_)
        return;
    try {
        // The box has already changed when clicked arrives, so its state is what the user wants,
        // not what the data set is.
        if (chkActive_->isChecked())
            shown_->open();
        else
            shown_->close();
    } catch (const std::exception &error) {
        ShowException(error);
    }
    // After a failure this puts the box back to the data set's real state.
    ShowState();
}

void TFrmViewDataset::chkFilteredClick()
{
    // If the text makes no valid filter, ApplyFilter removes the filter and the box ends up
    // unchecked.
    if (chkFiltered_->isChecked())
        ApplyFilter();
    else
        dbtvDebug_->SetFilter(nullptr);
    ShowState();
}

void TFrmViewDataset::edFilterChange()
{
    // With no filter in force the text just waits until "Filtered" is checked.
    if (dbtvDebug_->Filtered())
        ApplyFilter();
}

void TFrmViewDataset::ApplyFilter()
{
    if (!shown_)
        return;
    try {
        // The filter is built completely before the grid gets it; when the text is refused, the
        // constructor throws and SetFilter is not reached.
        dbtvDebug_->SetFilter(std::make_unique<DataSetFilter>(*shown_, edFilter_->text()));
    } catch (const Exception &error) {
        // The earlier filter would otherwise stay in force beside a text that does not describe
        // it. Without one the grid shows every row.
        dbtvDebug_->SetFilter(nullptr);
        Prompts::showError(error.describe());
    }
    ShowState();
}

void TFrmViewDataset::btnNuevaVentanaClick()
{
    // The new window is of the same kind as this one. A modal viewer needs a modal successor that
    // it owns, since it would block an unrelated modeless window. Both search the form afresh, so
    // the new list can differ from this one.
    if (modeless_)
        ShowModeless(form_, secondSource_);
    else
        ShowModal(form_, secondSource_, this);
}

void TFrmViewDataset::actAbrirEnQryBrowserExecute()
{
    auto *query = qobject_cast<TNVKZQuery *>(shown_.data());
    if (!query)
        return;
    // The browser has a query object of its own and takes only the text and the connection, so
    // running it leaves the form's query and its rows alone.
    TFrmQryBrowser browser(this);
    // The query runs where it lives.
    browser.AddConnection(query->connection());
    // The browser starts on the default connection, so the query's own has to be chosen
    // explicitly. With a null connection both calls do nothing.
    browser.SelectConnection(query->connection());
    browser.memQry()->setPlainText(query->sql());
    // Runs once the browser is on screen.
    QTimer::singleShot(0, &browser, &TFrmQryBrowser::actEjecutarExecute);
    // The event loop started here is what lets the timer fire. A new browser has "Read Only"
    // checked, so a query that does more than read is refused, not run.
    browser.exec();
}

void TFrmViewDataset::actGuardarEnArchivoExecute()
{
    const auto *query = qobject_cast<TNVKZQuery *>(shown_.data());
    if (!query)
        return;
    const QString fileName = Prompts::handler().chooseSaveFile(
        QStringLiteral("Guardar Query como ..."), sqlFolder() + query->objectName() + QStringLiteral(".sql"),
        QStringLiteral("*.sql (*.sql)"), QStringLiteral(".sql"));
    if (fileName.isEmpty())
        return;
    QString text = query->sql();
    // Going through bare LF first keeps mixed line ends from doubling the CR: "a\r\nb\nc" becomes
    // "a\nb\nc" and then "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QSaveFile file(fileName);
    // The target file is replaced only by commit(), so a failure at any step leaves an earlier
    // file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        Prompts::showError(QStringLiteral("No fue posible guardar el archivo ") + fileName + QStringLiteral("\r\n")
                           + file.errorString());
}

void TFrmViewDataset::actCopiarExecute() { QGuiApplication::clipboard()->setText(memSQL_->toPlainText()); }

void TFrmViewDataset::actApplyBestFitExecute() { dbtvDebug_->ApplyBestFit(); }

// The menu entry only turns the shared widths on; nothing in this window turns them off.
void TFrmViewDataset::actColumnAutoWidthExecute() { dbtvDebug_->SetColumnAutoWidth(true); }

void TFrmViewDataset::actTipoDatoExecute()
{
    // The menu action does not say which column it was opened on, so the last clicked one is used.
    // Showing another data set forgets that column, and until the next click the answer is "No
    // asignado".
    const int column = dbtvDebug_->ClickedColumn();
    Prompts::showMessage(column < 0 ? QStringLiteral("No asignado") : dbtvDebug_->FieldTypeName(column));
}

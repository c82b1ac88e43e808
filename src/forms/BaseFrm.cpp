/*
 * Gives dialogs a common life cycle for data, grid layouts and keys. ConstructForm takes the
 * default connection and passes it to the data sets; a show event then leads to FormShow, which
 * restores the grid layouts from QSettings, and done leads to FormClose, which stores them unless
 * a reset has set layoutsReset_. Keys take their own path: an event filter on the form and its
 * inner widgets notes presses in pressedKeys_ and hands matching releases to FormKeyUp, which
 * serves the developer combinations and Enter on a grid.
 */
#include "forms/BaseFrm.h"

#include "core/DeveloperAccess.h"
#include "core/nvkDebugUtils.h"
#include "core/nvkUtils.h"
#include "db/ActivityLog.h"
#include "db/NvkDBUtils.h"
#include "forms/DebugToolsLauncher.h"
#include "forms/NvkDBGrid.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Modal result of the developer tools' grid-settings reset button.
constexpr int DebugToolsResetLayouts = 10;

// Returned by reference so that SetEmbeddedForm can replace it. The QPointer turns null by itself
// when the form is destroyed elsewhere, for instance along with its parent widget.
QPointer<TFrmBase> &embeddedForm()
{
    static QPointer<TFrmBase> form;
    return form;
}

QSettings layoutSettings() { return QSettings(QStringLiteral("NORVIK"), NombreProducto()); }

void logAssignFailure(const QString &what, const QString &formName, const QObject *dataSet, const Exception &error)
{
    WriteLog(QStringLiteral("TFrmBtnPanelBase.AssignConnections: ") + what + formName + QLatin1Char(':')
                 + dataSet->objectName() + QStringLiteral("\r\n    ") + error.className() + QStringLiteral("\r\n    ")
                 + error.message(),
             -1, true, true);
}

bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

}  // namespace

TFrmBase::TFrmBase(Creation, QWidget *Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("FrmBase"));
    setWindowTitle(QStringLiteral("FrmBase"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // Tahoma where installed; otherwise the system's sans-serif face at the same size.
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setStyleHint(QFont::SansSerif);
    setFont(tahoma);
    // Key preview: the form watches every control it holds, including those added later.
    WatchKeys(this);
}

void TFrmBase::ConstructForm()
{
    layoutsReset_ = false;
    // Set directly, not through SetConnection, which would run AssignConnections too early.
    // InitializeForm can already use the connection, and the data sets it creates are still
    // covered by the AssignConnections call after it.
    connection_ = DefaultConnection();
    InitializeForm();
    AssignConnections();
}

void TFrmBase::InitializeForm() {}

void TFrmBase::FormCreate() {}

TFrmBase *TFrmBase::EmbeddedForm() { return embeddedForm(); }

void TFrmBase::SetEmbeddedForm(TFrmBase *Form, QWidget *Parent)
{
    // Closing a visible form goes through reject and done, so its layouts are stored before it is
    // deleted. This comes before the new form is shown, so a new form of the same class restores
    // what the old one has just stored.
    if (TFrmBase *previous = embeddedForm()) {
        previous->close();
        delete previous;
    }
    embeddedForm() = Form;
    Form->setParent(Parent, Qt::Widget);  // a child widget: no border
    // The layout stays with Parent when the embedded form is replaced, so it is created only the
    // first time.
    if (!Parent->layout()) {
        auto *layout = new QVBoxLayout(Parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    Parent->layout()->addWidget(Form);
    Form->show();
}

NvkConnection *TFrmBase::GetConnection() const { return connection_; }

void TFrmBase::SetConnection(NvkConnection *Value)
{
    connection_ = Value;
    AssignConnections();
}

void TFrmBase::AssignConnections()
{
    const QObjectList owned = children();
    for (QObject *child : owned) {
        auto *query = qobject_cast<TNVKZQuery *>(child);
        if (!query || (query->tag() != 0 && query->tag() != 1) || query->connection() == connection_)
            continue;
        try {
            query->setConnection(connection_);
        } catch (const Exception &error) {
            logAssignFailure(QStringLiteral("No se puedo asignar la coneccion al query "), objectName(), query, error);
        }
    }
    // Opening waits for this second pass so that the queries have been given their connection
    // before the first data set opens. An Exception from one data set is logged and the loop goes
    // on with the next.
    for (QObject *child : owned) {
        auto *dataSet = qobject_cast<DataSet *>(child);
        if (!dataSet || (dataSet->tag() != 0 && dataSet->tag() != 2))
            continue;
        // Only a TNVKZQuery is tested for a live connection; other data sets are opened without
        // this check.
        if (auto *query = qobject_cast<TNVKZQuery *>(dataSet)) {
            if (!query->connection() || !query->connection()->connected())
                continue;
        }
        try {
            dataSet->open();
        } catch (const Exception &error) {
            logAssignFailure(QStringLiteral("No se puedo abrir el dataset "), objectName(), dataSet, error);
        }
    }
}

// Walks from the grid up to the form, prepending each name. A grid "Grid" inside "Panel" with view
// name "V" gives "Panel_Grid_V"; with no usable names the result is just "V". Renaming a control
// therefore detaches the layouts stored under the old name, and grids of one form need distinct
// results to keep separate layouts.
QString TFrmBase::GridStorageName(TNvkDBGrid *View) const
{
    QStringList names;
    for (QWidget *control = View; control && control != this; control = control->parentWidget()) {
        // Qt's own inner containers (unnamed, or named qt_...) are not controls of the form.
        const QString name = control->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            names.prepend(name);
    }
    QString result = names.join(QLatin1Char('_'));
    if (!result.isEmpty())
        result += QLatin1Char('_');
    return result + View->ViewName();
}

QString TFrmBase::LayoutsGroup() const
{
    // metaObject gives the most derived class that declares Q_OBJECT, so a subclass without the
    // macro shares the group of its base.
    return QStringLiteral("CONFVISUAL/") + QLatin1String(metaObject()->className());
}

QList<TNvkDBGrid *> TFrmBase::GridsIn(QWidget *Control) const
{
    QList<TNvkDBGrid *> grids;
    // findChildren searches below Control only, so a Control that is itself a grid is added here.
    if (auto *grid = qobject_cast<TNvkDBGrid *>(Control))
        grids.append(grid);
    grids += Control->findChildren<TNvkDBGrid *>();
    return grids;
}

void TFrmBase::ForEachKeptLayout(QWidget *Control, const std::function<void(TNvkDBGrid *, QSettings &)> &Action)
{
    QSettings settings = layoutSettings();
    settings.beginGroup(LayoutsGroup());
    for (TNvkDBGrid *grid : GridsIn(Control)) {
        if (!KeepsViewLayout(grid))
            continue;
        // Each grid gets its own nested group, and endGroup must follow before the next one;
        // otherwise the following grid's group would be opened inside this one.
        settings.beginGroup(GridStorageName(grid));
        Action(grid, settings);
        settings.endGroup();
    }
}

void TFrmBase::RestoreGridLayouts(QWidget *Control)
{
    if (KeepsGridLayouts())
        ForEachKeptLayout(Control, [](TNvkDBGrid *grid, QSettings &settings) { grid->RestoreLayout(settings); });
}

void TFrmBase::StoreGridLayouts(QWidget *Control)
{
    // After a reset nothing is stored for the rest of this form's life, even when only one Control
    // was reset; otherwise closing would write the erased layouts back.
    if (KeepsGridLayouts() && !layoutsReset_)
        ForEachKeptLayout(Control, [](TNvkDBGrid *grid, QSettings &settings) { grid->StoreLayout(settings); });
}

void TFrmBase::ResetGridLayouts(QWidget *Control)
{
    {
        // The enclosing block destroys this QSettings, which writes out the removals, before
        // RestoreGridLayouts opens its own.
        QSettings settings = layoutSettings();
        settings.beginGroup(LayoutsGroup());
        for (TNvkDBGrid *grid : GridsIn(Control))
            settings.remove(GridStorageName(grid));
    }
    layoutsReset_ = true;
    if (Control == this)
        RestoreGridLayouts(this);
}

bool TFrmBase::KeepsGridLayouts() const { return true; }

bool TFrmBase::AllowsDeveloperTools() const { return true; }

bool TFrmBase::KeepsViewLayout(TNvkDBGrid *) const { return true; }

void TFrmBase::AddDebugDataSets(DebugDataSetList &) {}

qint64 TFrmBase::LogActivity(const QString &Action, const QString &User, int ObjectID, const QString &ObjectName,
                             NvkConnection *Connection)
{
    return RegistraActividad(Connection, Action, User, ObjectID, ObjectName);
}

void TFrmBase::OpenDeveloperTools()
{
    if (!AllowsDeveloperTools())
        return;
    if (ShowDebugTools(this) == DebugToolsResetLayouts)
        ResetGridLayouts(this);
}

void TFrmBase::ShowFocusedControl()
{
    QWidget *focused = focusWidget();
    if (!focused)
        focused = this;
    Prompts::showMessage(QStringLiteral("Focused control: ") + focused->objectName() + QLatin1Char('(')
                         + QLatin1String(focused->metaObject()->className()) + QStringLiteral(") "));
}

std::unique_ptr<TNVKZQuery> TFrmBase::OpenQuery(const QString &SQL, NvkConnection *Connection)
{
    NvkConnection *connection = Connection ? Connection : DefaultConnection();
    if (!connection)
        throw EAssertionFailed(QStringLiteral("No se ha asignado la coneccion a la base de datos"));
    return AbreQry(connection, SQL);
}

qint64 TFrmBase::ExecuteSQL(const QString &SQL, NvkConnection *Connection)
{
    NvkConnection *connection = Connection ? Connection : DefaultConnection();
    if (!connection)
        throw EAssertionFailed(QStringLiteral("No se ha asignado la Conección"));
    return EjecutaSQL(connection, SQL);
}

void TFrmBase::reject() { done(Prompts::mrCancel); }

void TFrmBase::done(int result)
{
    // FormClose must run before QDialog::done hides the form. The visibility test also keeps a
    // form that was never shown, or is already closed, from storing its layouts.
    if (isVisible())
        FormClose();
    QDialog::done(result);
}

void TFrmBase::FormShow() { RestoreGridLayouts(this); }

void TFrmBase::FormClose() { StoreGridLayouts(this); }

void TFrmBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimized window returns.
    // Running FormShow for them would replace the user's current column changes with the stored
    // layout.
    if (!event->spontaneous())
        FormShow();
}

void TFrmBase::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the controls and to the key-up handler, never to a default button of the dialog.
    if (isEnter(event)) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmBase::FormKeyUp(QKeyEvent *Key)
{
    // The mask drops other modifiers such as KeypadModifier, so Enter on the numeric keypad still
    // counts as pressed alone. The three modifiers must still be down when the letter is released.
    const Qt::KeyboardModifiers held = Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held == (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        if (Key->key() == Qt::Key_D) {
            Key->accept();
            // The combination is no way around the access code: without debug mode it must be given.
            if (IsDebugMode() || CodigoDesarrolladorConfirmado())
                OpenDeveloperTools();
        } else if (IsDebugMode() && Key->key() == Qt::Key_F) {
            Key->accept();
            ShowFocusedControl();
        }
    } else if (held == Qt::NoModifier && isEnter(Key)) {
        EnterOnGrid();
    }
}

void TFrmBase::EnterOnGrid()
{
    QWidget *focused = QApplication::focusWidget();
    auto *grid = qobject_cast<TNvkDBGrid *>(focused);
    if (!grid && focused)
        grid = qobject_cast<TNvkDBGrid *>(focused->parentWidget());  // the grid's drawing site
    if (!grid || !grid->GetDataSet() || !grid->OnCellDblClick())
        return;
    // While a row is being edited or inserted, Enter must not set off the double-click action.
    const DataSet::State state = grid->GetDataSet()->state();
    if (state == DataSet::dsEdit || state == DataSet::dsInsert)
        return;
    // The handler receives an invalid index here, so it must find the current row by other means,
    // such as the data set.
    grid->OnCellDblClick()(QModelIndex());
}

void TFrmBase::WatchKeys(QWidget *Widget)
{
    // Qt keeps a filter object once per watched widget, so a widget that passes through here twice
    // still reports each event once.
    Widget->installEventFilter(this);
    const QList<QWidget *> inner = Widget->findChildren<QWidget *>();
    for (QWidget *child : inner)
        child->installEventFilter(this);
}

// Each key event travels from the focused control up to the form; it is handled once, where it starts.
bool TFrmBase::IsKeyTarget(QObject *Watched) const
{
    // isAncestorOf stops at window borders: focus in a dialog owned by this form counts as
    // outside, and then only events sent to the form itself qualify.
    QWidget *focused = QApplication::focusWidget();
    if (focused && (focused == this || isAncestorOf(focused)))
        return Watched == focused;
    return Watched == this;
}

bool TFrmBase::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        // The child may still be under construction, when a qobject_cast to its final class would
        // fail; isWidgetType already answers correctly. Widgets nested at any depth are reached
        // because each watched widget reports its own additions.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            WatchKeys(static_cast<QWidget *>(child));
    } else if (event->type() == QEvent::WindowDeactivate && watched == this) {
        // A key held while another window came up is released there, or here after its press went there.
        pressedKeys_.clear();
    } else if (event->type() == QEvent::KeyPress && IsKeyTarget(watched)) {
        pressedKeys_.insert(static_cast<QKeyEvent *>(event)->key());
    } else if (event->type() == QEvent::KeyRelease && IsKeyTarget(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat is tested first so that a repeated release leaves the key in the set.
        // Holding Enter thus leads to one FormKeyUp call, at the real release, and a release
        // without a recorded press leads to none.
        if (!key->isAutoRepeat() && pressedKeys_.remove(key->key())) {
            // A handler that acts accepts the release, which then stops here: left to travel up to the
            // watched parents, a combination that opened a window would open it again once it closes.
            key->ignore();
            FormKeyUp(key);
            if (key->isAccepted())
                return true;
            // No handler took the key, so the accepted state is set again before the release goes
            // on to the focused control.
            key->accept();
        }
    }
    return QDialog::eventFilter(watched, event);
}

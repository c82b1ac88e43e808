#pragma once
// TFrmBase: the form every window of the program derives from. It owns the form's database connection
// and hands it to the form's data sets, stores and restores the column layouts of the form's grids in the
// user's settings, turns Enter on a data grid into a double click, and reacts to the developer keys.
//
// Forms are made with TFrmBase::Create<Form>(Owner, ...) (or ExecuteModal<Form>()), never with new: the
// construction steps that must reach the derived form's overrides (ConstructForm, then FormCreate) run
// after the whole C++ constructor chain. Constructors take the Creation token first so that no other
// code can skip those steps.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

class DataSet;
class NvkConnection;
class QKeyEvent;
class TNvkDBGrid;
class TNVKZQuery;

class TFrmBase : public QDialog {
    Q_OBJECT

public:
    class Creation {
        friend class TFrmBase;
        Creation() = default;
    };

    // The entries of the developer data set viewer: a name and the data set it shows.
    using DebugDataSetList = QList<QPair<QString, DataSet *>>;

    // Builds a form of class Form (constructor arguments after Owner), then runs ConstructForm and
    // FormCreate. The caller owns the result; with an Owner, Qt also frees it with its owner.
    template <class Form, class... Args>
    static std::unique_ptr<Form> Create(QWidget *Owner, Args &&...args)
    {
        std::unique_ptr<Form> form(new Form(Creation(), Owner, std::forward<Args>(args)...));
        TFrmBase *base = form.get();
        base->ConstructForm();
        base->FormCreate();
        return form;
    }

    // Creates a form of class Form without owner, shows it modally, frees it and returns its modal result
    // (a Prompts::ModalResult).
    template <class Form, class... Args>
    static int ExecuteModal(Args &&...args)
    {
        return Create<Form>(nullptr, std::forward<Args>(args)...)->exec();
    }

    // Replaces the process-wide embedded form by a new form of class Form shown inside Parent, without
    // border, filling Parent's client area.
    template <class Form>
    static Form *ShowEmbedded(QWidget *Parent)
    {
        Form *form = Create<Form>(Parent).release();
        SetEmbeddedForm(form, Parent);
        return form;
    }
    static TFrmBase *EmbeddedForm();

    NvkConnection *GetConnection() const;
    // Stores the connection, then hands it to the form's data sets (AssignConnections).
    virtual void SetConnection(NvkConnection *Value);
    // Over the data sets owned directly by the form, by their Tag: 0 connect and open, 1 connect only,
    // 2 open only, 3 or more neither. A query whose connection is not connected is left closed. Failures
    // are logged (debug only) and skipped.
    void AssignConnections();

    // Settings name of one grid: the names of the grid and of its parents below the form, outermost
    // first, joined by "_", then "_" and the grid's view name.
    virtual QString GridStorageName(TNvkDBGrid *View) const;
    // The settings group holding the layouts of this form class: "CONFVISUAL/" + class name.
    QString LayoutsGroup() const;
    bool LayoutsReset() const { return layoutsReset_; }

    void RestoreGridLayouts(QWidget *Control);
    void StoreGridLayouts(QWidget *Control);
    // Erases the stored layouts of the grids inside Control and stops storing them at close; on the whole
    // form the (now empty) layouts are restored again, which leaves the grids as they are on screen.
    virtual void ResetGridLayouts(QWidget *Control);
    virtual bool KeepsGridLayouts() const;
    virtual bool AllowsDeveloperTools() const;
    virtual bool KeepsViewLayout(TNvkDBGrid *View) const;
    // Lets a form add entries to the developer data set viewer; nothing by default.
    virtual void AddDebugDataSets(DebugDataSetList &List);
    // Writes an activity row through RegistraActividad, arguments unchanged (an empty User and no
    // Connection leave their defaults to it); answers the new row's ID. Editors may switch it off.
    virtual qint64 LogActivity(const QString &Action, const QString &User = QString(), int ObjectID = -1,
                               const QString &ObjectName = QString(), NvkConnection *Connection = nullptr);

    // Opens the developer tools for this form (when it allows them); their reset result (10) resets the
    // grid layouts.
    void OpenDeveloperTools();
    // Shows "Focused control: " + name + "(" + class + ") ".
    void ShowFocusedControl();

    // Ad-hoc SQL on Connection, or on the process-wide default connection when none is given. Without
    // either they throw EAssertionFailed. OpenQuery's result is open; ExecuteSQL answers EjecutaSQL's result.
    static std::unique_ptr<TNVKZQuery> OpenQuery(const QString &SQL, NvkConnection *Connection = nullptr);
    static qint64 ExecuteSQL(const QString &SQL, NvkConnection *Connection = nullptr);

    // Closing by the window manager or Escape gives mrCancel (forms with a cancel button change this).
    void reject() override;
    // Stores the grid layouts when a shown form closes, whatever closes it.
    void done(int result) override;

protected:
    TFrmBase(Creation, QWidget *Owner);

    // Construction steps that need the derived form: the connection becomes the default connection,
    // then InitializeForm and AssignConnections. Overrides call this first.
    virtual void ConstructForm();
    // Nothing by default; called by ConstructForm.
    virtual void InitializeForm();
    // The create handler: runs after the whole construction. Nothing here.
    virtual void FormCreate();
    // The show handler: restores the grid layouts.
    virtual void FormShow();
    // The close handler: stores the grid layouts.
    virtual void FormClose();
    // The key-up handler (key preview: it sees the keys of every control of the form). Derived handlers
    // call it first.
    virtual void FormKeyUp(QKeyEvent *Key);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    static void SetEmbeddedForm(TFrmBase *Form, QWidget *Parent);
    void WatchKeys(QWidget *Widget);
    bool IsKeyTarget(QObject *Watched) const;
    void EnterOnGrid();
    QList<TNvkDBGrid *> GridsIn(QWidget *Control) const;
    // Runs Action on every grid inside Control whose layout is kept, with the settings opened at its group.
    void ForEachKeptLayout(QWidget *Control, const std::function<void(TNvkDBGrid *, QSettings &)> &Action);

    QPointer<NvkConnection> connection_;
    bool layoutsReset_ = false;
    // Keys pressed while this form had the focus and not yet released. A release acts only when its press
    // came here: the release of an Enter that answered a message box, or another window, is not a key-up
    // of this form.
    QSet<int> pressedKeys_;
};

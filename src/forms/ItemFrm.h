#pragma once
// TFrmItem: the base of every single-record editor, and TFrmItemClass, the class side of an editor.
//
// An editor does two jobs. Its class (a TFrmItemClass, asked without creating a form) describes a table:
// its name, its columns for catalogs, the words used to speak about one record and about many, its key
// and name fields and which operations are allowed; it also owns the four record operations a catalog
// calls: NewItem, EditItem, ShowItem and DeleteItem, each of which creates an editor form, uses it
// modally and frees it. The form (a TFrmItem) edits one record of that table on a page control: it
// validates the name, saves the record in a transaction and writes an activity-log line.
//
// A derived editor gives both sides: a form class derived from TFrmItem whose ItemClass() answers its
// class object, and a class derived from TFrmItemClass whose CreateEditor() makes that form.

#include "forms/ColumnDefinition.h"
#include "forms/OkCancelFrm.h"

#include <functional>
#include <memory>

class NvkConnection;
class QPlainTextEdit;
class QTabWidget;
class TDataSource;
class TFrmItem;
class TGridPrinter;
class TItemQuery;
class TNvkDBGrid;

// Called with the editor form once its record is loaded (a catalog passes its NotifyNewItem or
// NotifyEditItem).
using TItemCallback = std::function<void(TFrmItem *Editor)>;

class TFrmItemClass {
public:
    // Operation codes of HasPermission and PermissionField.
    enum Operation { opEdit = 0, opCreate = 1, opDelete = 2, opShow = 4 };

    virtual ~TFrmItemClass();

    // The editor form's class name, written in activity-log lines ("TfrmEstacion").
    virtual QString ClassName() const = 0;
    // A new editor form of this class, without owner.
    virtual std::unique_ptr<TFrmItem> CreateEditor() const = 0;

    // --- What the class tells about its table.
    virtual QString KeyField() const;                      // "ID"
    virtual QString CatalogKeyField() const;               // KeyField
    virtual QString TimeStampField() const;                // "TS"
    virtual QString PermissionField(int Operation) const;  // empty
    virtual bool CatalogPermits(int A, int B) const;       // true
    virtual int Gender() const;                            // 0 masculine, 1 feminine
    virtual QString ItemName() const;                      // "item"
    // ItemName as written inside a sentence ("la estación"); ItemName by default.
    virtual QString ItemWord() const;
    // ItemName + "s" after a vowel (accented or with a diaeresis too), + "es" otherwise.
    virtual QString ItemPluralName() const;
    virtual QString CatalogCaption() const;  // ItemPluralName in sentence case
    // An extra condition ORed into a catalog's search for Text; empty by default.
    virtual QString SearchCondition(const QString &Text) const;
    virtual QString TableName() const = 0;
    virtual void GetColumns(TColumnDefinitionArray &Defs) const = 0;
    virtual QString FromClause() const;  // TableName
    virtual QString TableQualifier() const;
    virtual QString GroupByClause() const;
    virtual QString OrderByClause() const;
    virtual QString WhereClause() const;
    // A client-side filter a catalog offers with a check box, and the box's caption.
    virtual QString FilterText() const;
    virtual QString FilterCaption() const;
    virtual void AfterDelete(int ID) const;
    virtual void BeforeDelete(int ID) const;
    // Deletes the row physically on the process-wide default connection; problems go to Errors.
    virtual bool DeleteRecord(int ID, QStringList &Errors) const;

    virtual NvkConnection *SaveConnection() const;  // the process-wide default connection
    virtual bool LogsActivity() const;              // true
    virtual bool ChecksSimilarNames() const;        // true
    virtual QString NameField() const;              // "nombre"
    virtual QString NameFieldCaption() const;       // "nombre"
    virtual QString NameFieldArticle() const;       // "el"
    // A catalog grid's option groups, one hook each: behaviour, customisation, data, selection, view.
    virtual void AdjustBehaviorOptions(TNvkDBGrid *View) const;
    virtual void AdjustCustomizeOptions(TNvkDBGrid *View) const;
    virtual void AdjustDataOptions(TNvkDBGrid *View) const;
    virtual void AdjustSelectionOptions(TNvkDBGrid *View) const;
    virtual void AdjustViewOptions(TNvkDBGrid *View) const;
    // Sets the printed catalog's title: "Catálogo de " + ItemPluralName.
    virtual void AdjustPrintLink(TGridPrinter &Printer) const;
    virtual bool CanPrint() const;
    virtual bool CanCreate() const;
    virtual bool CanEdit() const;
    virtual bool CanDeleteItems() const;
    virtual bool CanEditItem(int ID, QStringList &Reasons) const;
    virtual bool CanShowItem(int ID, QStringList &Reasons) const;
    virtual bool CanCreateItem(QStringList &Reasons) const;
    virtual bool CanDeleteItem(int ID, QStringList &Reasons) const;
    virtual QString EditErrorHeading() const;
    virtual QString CreateErrorHeading() const;
    virtual QString DeleteErrorHeading() const;

    // Every operation is permitted: no current-user record is ever set in this program.
    bool HasPermission(int Operation) const;

    // Words by Gender (0 or 1; any other value gives empty words).
    QString Article() const;            // "el" / "la"
    QString IndefiniteArticle() const;  // "un" / "una"
    QString NewWord() const;            // "nuevo" / "nueva"
    QString NoneSelectedText() const;   // "ninguno seleccionado" / "ninguna seleccionada"
    QString DefinitePhrase() const;     // Article + " " + ItemWord
    QString IndefinitePhrase() const;   // IndefiniteArticle + " " + ItemWord

    // Writes an activity row (RegistraActividad) when LogsActivity answers true; -1 otherwise.
    qint64 LogActivity(const QString &Action, const QString &User = QString(), int ObjectID = -1,
                       const QString &ObjectName = QString(), NvkConnection *Connection = nullptr) const;

    // --- The record operations.
    // The new record's key, or -1.
    int NewItem(const TItemCallback &Callback) const;
    // True when the record was saved; ID receives the saved key.
    bool EditItem(int &ID, const TItemCallback &Callback) const;
    // Shows the record read-only.
    void ShowItem(int ID, const TItemCallback &Callback) const;
    // Asks (when Confirm) and deletes the record. Errors receives the problems (a private list when none is
    // given); with ShowErrors they are also shown.
    bool DeleteItem(int ID, QStringList *Errors, bool ShowErrors, bool Confirm) const;
};

class TFrmItem : public TFrmOKCancel {
    Q_OBJECT

public:
    enum { mEdit = 1, mShow = 3, mNew = 4 };

    TFrmItem(Creation creation, QWidget *Owner);
    ~TFrmItem() override;

    // The class object of this editor.
    virtual const TFrmItemClass &ItemClass() const = 0;

    int Mode() const { return mode_; }
    int ItemID() const { return itemID_; }

    QTabWidget *PageControl() const { return PageControl_; }
    QWidget *tsDatosGenerales() const { return tsDatosGenerales_; }
    QWidget *tsExtra() const { return tsExtra_; }
    QPlainTextEdit *memExtra() const { return memExtra_; }
    TItemQuery *qryItem() const { return qryItem_; }
    TDataSource *dsItem() const { return dsItem_; }

    // Index of the page shown first; 0.
    virtual int InitialPage() const;
    // The value of the name field as text; empty without a name field or when it cannot be read.
    QString ItemNameValue() const;

    // Steps of the record operations of TFrmItemClass.
    void PrepareNew(const TItemCallback &Callback);
    void PrepareEdit(int ID, const TItemCallback &Callback);
    void PrepareShow(int ID, const TItemCallback &Callback);
    // Saves the record in a transaction on the form's connection; answers its key, or -1 after showing
    // why it failed.
    int SaveItem();
    void UpdateCaption();
    // Drops the pending changes of the record.
    void CancelChanges();

    qint64 LogActivity(const QString &Action, const QString &User = QString(), int ObjectID = -1,
                       const QString &ObjectName = QString(), NvkConnection *Connection = nullptr) override;

protected:
    virtual void InitNewItem();
    virtual void InitShowItem();  // runs InitEditItem
    virtual void InitEditItem();
    virtual void BeforeSave();
    virtual void AfterSave();
    // Refreshes the embedded catalog of this editor class, if one is shown; never the case here.
    virtual void NotifyCatalog();

    QString AcceptErrorHeading() const override;
    bool Validate(QStringList &Errors) override;
    void FormCreate() override;
    void FormShow() override;

private:
    void OpenRecord(int ID);
    void dsItemDataChange(int Column);

    int mode_ = 0;
    int itemID_ = -1;
    QTabWidget *PageControl_;
    QWidget *tsDatosGenerales_;
    QWidget *tsExtra_;
    QPlainTextEdit *memExtra_;
    TItemQuery *qryItem_;
    TDataSource *dsItem_;
};

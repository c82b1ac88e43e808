#pragma once
// TFrmCatalog: a modal window that lists the records of one table, searches them, and creates, edits,
// shows and deletes them through an editor class (TFrmItemClass). Everything it needs about the table —
// its name, columns, words for one record and for many, key field, filters, permissions — it asks of that
// class, so one catalog class serves every table. TFrmCatalogGrid (CatalogGridFrm) adds the data grid.
//
// Catalogs are opened with OpenCatalog<CatalogClass>(Owner, ItemClass, FixedFilter, OnNewItem).

#include "forms/BtnPanelBaseFrm.h"
#include "forms/ColumnDefinition.h"
#include "forms/ItemFrm.h"

#include <QStringList>
#include <QVariant>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QHBoxLayout;

class TFrmCatalog : public TFrmBtnPanelBase {
    Q_OBJECT

public:
    TFrmCatalog(Creation creation, QWidget *Owner, const TFrmItemClass *ItemClass, const QString &FixedFilter,
                bool ShowSearch, NvkConnection *Connection);
    ~TFrmCatalog() override;

    const TFrmItemClass *ItemClass() const { return itemClass_; }
    QString FixedFilter() const { return fixedFilter_; }
    const TItemCallback &OnNewItem() const { return onNewItem_; }
    void SetOnNewItem(TItemCallback Value) { onNewItem_ = std::move(Value); }
    // The field CurrentID: key of the record last created or edited, -1 at creation.
    int LastItemID() const { return currentID_; }
    bool Constructing() const { return constructing_; }

    QWidget *pnlBuscar() const { return pnlBuscar_; }
    QLabel *lblBuscarCartalogo() const { return lblBuscarCartalogo_; }
    QLineEdit *edBuscarCatalogo() const { return edBuscarCatalogo_; }
    QPushButton *cxbtnBuscarCatalogo() const { return cxbtnBuscarCatalogo_; }
    QPushButton *btnNuevo() const { return btnNuevo_; }
    QPushButton *btnEditar() const { return btnEditar_; }
    QPushButton *btnBorrar() const { return btnBorrar_; }
    QPushButton *btnCerrar() const { return btnCerrar_; }
    QAction *actCerrar() const { return actCerrar_; }
    QAction *actNewItem() const { return actNewItem_; }
    QAction *actEditItem() const { return actEditItem_; }
    QAction *actDeleteItem() const { return actDeleteItem_; }
    QAction *actBuscar() const { return actBuscar_; }
    QAction *actShowItem() const { return actShowItem_; }
    QMenu *mnuCatalog() const { return mnuCatalog_; }
    TNVKZQuery *qryCatalog() const { return qryCatalog_; }

    // Refreshes the list (same SQL), keeping the current row where it can; wait cursor meanwhile.
    void RefreshCatalog();
    // Makes current the first record whose Field equals Value; false when there is none.
    bool Locate(const QString &Field, const QVariant &Value);

    // Words and answers, from the editor class or, without one, the defaults.
    virtual int ItemGender() const;
    virtual QString NoneSelectedText() const;
    virtual QString ItemArticle() const;
    virtual QString ItemIndefiniteArticle() const;
    virtual QString ItemName() const;
    QString ItemWord() const;  // the editor class's ItemWord, or ItemName
    virtual QString ItemPluralName() const;
    virtual QString CatalogCaption() const;
    virtual QString FromClause() const;
    virtual QString WhereClause() const;
    virtual QString OrderByClause() const;
    virtual QString GroupByClause() const;
    virtual QString KeyField() const;
    virtual QString TableQualifier() const;
    // The key of the selected record; -1 when it is not a number or there is none.
    virtual int CurrentID() const;
    // The catalog's columns: the editor class's, with the key column "ID(Debug)" in front when none of
    // them is captioned as the key field (shown only in debug mode).
    virtual void GetColumns(TColumnDefinitionArray &Defs) const;
    virtual bool CanEditCurrent(QString &Reason) const;
    virtual void NotifyNewItem(TFrmItem *Editor);
    virtual void NotifyEditItem(TFrmItem *Editor);
    virtual bool HasPermission(int Operation) const;
    virtual bool CatalogPermits(int A, int B) const;
    // The condition of the search box, for HAVING (or for WHERE, see RefreshQuery); empty without a search.
    virtual QString SearchCondition();
    virtual QString ExtraSearchCondition() const;
    // Rebuilds the SQL of qryCatalog from the editor class, the filter and the search, and opens it.
    virtual void RefreshQuery();

    // The column names the search looks in, learnt once from the catalog's SQL.
    QStringList SearchFields();
    // Settings name of a grid view: form name + "-" + ItemName + "-" + view name.
    QString GridStorageName(TNvkDBGrid *View) const override;

    // The indefinite and definite phrases of the messages ("una estación", "la estación").
    QString IndefinitePhrase() const;
    QString DefinitePhrase() const;

protected:
    virtual void InitCatalogView(bool Flag);
    virtual void NewItem();
    virtual void EditItem();
    virtual void ShowItem();
    virtual bool DeleteCurrent(QStringList &Reasons);
    virtual void BeforeDelete();
    virtual void AfterDelete();
    virtual void InitializeCatalog();
    // Action visibility by the editor class's permissions.
    virtual void SetupCatalog();

    void ConstructForm() override;
    void FormShow() override;
    void FormKeyUp(QKeyEvent *Key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The row of buttons on pnlBotones: btnNuevo, btnEditar, btnBorrar, a stretch, btnCerrar. Derived
    // catalogs insert theirs at ButtonInsertIndex (after btnBorrar).
    QHBoxLayout *ButtonLayout() const { return buttonLayout_; }
    int ButtonInsertIndex() const;

private:
    void actDeleteItemExecute();
    void UpdateActions();
    // A literal of Text for the catalog's server.
    QString Literal(const QString &Text) const;

    const TFrmItemClass *itemClass_;
    QString fixedFilter_;
    bool showSearch_;
    NvkConnection *initialConnection_;
    TItemCallback onNewItem_;
    QStringList searchFields_;
    bool searchFieldsKnown_ = false;
    int currentID_ = -1;
    bool constructing_ = false;

    QWidget *pnlBuscar_;
    QLabel *lblBuscarCartalogo_;
    QLineEdit *edBuscarCatalogo_;
    QPushButton *cxbtnBuscarCatalogo_;
    QHBoxLayout *buttonLayout_;
    QPushButton *btnNuevo_;
    QPushButton *btnEditar_;
    QPushButton *btnBorrar_;
    QPushButton *btnCerrar_;
    QAction *actCerrar_;
    QAction *actNewItem_;
    QAction *actEditItem_;
    QAction *actDeleteItem_;
    QAction *actBuscar_;
    QAction *actShowItem_;
    QMenu *mnuCatalog_;
    TNVKZQuery *qryCatalog_;
};

// Creates a catalog of class Catalog (search shown, the default connection), shows it modally, frees it
// and returns its modal result.
template <class Catalog>
int OpenCatalog(QWidget *Owner, const TFrmItemClass *ItemClass, const QString &FixedFilter, TItemCallback OnNewItem)
{
    const std::unique_ptr<Catalog> catalog = TFrmBase::Create<Catalog>(Owner, ItemClass, FixedFilter, true, nullptr);
    catalog->SetOnNewItem(std::move(OnNewItem));
    return catalog->exec();
}

/*
 * Turns the editor class's clauses, the fixed filter and the typed search into one SELECT, opens
 * it in qryCatalog_, and hands work on the current row to itemClass_. ConstructForm sets the
 * connection, runs the derived catalog's setup and only then opens the first list. From there
 * RefreshQuery rebuilds the SQL, while RefreshCatalog reruns it as it stands. After a create or
 * edit the list is refreshed and the record found again by its key, which currentID_ keeps for the
 * caller. Without an editor class the words and clauses fall back to defaults, and the record
 * operations only warn.
 */
#include "forms/CatalogFrm.h"

#include "core/ActionHandler.h"
#include "core/CursorEspera.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "db/NvkConnection.h"
#include "db/NvkDBUtils.h"
#include "db/SqlLiteral.h"
#include "forms/ActionButton.h"
#include "forms/NvkDBGrid.h"
#include "forms/PanelButton.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Return is the main key and Enter the one on the keypad; Qt reports them as different keys.
bool isEnter(const QKeyEvent *Key) { return Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter; }

void showWarning(const QString &Text) { Prompts::messageBox(Prompts::Icon::Warning, QString(), Text, Prompts::Ok); }

}  // namespace

// Builds the widgets and wires the actions, but asks the editor class nothing and opens no query.
// Virtual calls made here would not reach a derived catalog, so the SQL, the action captions and
// the window title wait for ConstructForm and FormShow.
TFrmCatalog::TFrmCatalog(Creation creation, QWidget *Owner, const TFrmItemClass *ItemClass, const QString &FixedFilter,
                         bool ShowSearch, NvkConnection *Connection)
    : TFrmBtnPanelBase(creation, Owner),
      itemClass_(ItemClass),
      fixedFilter_(FixedFilter),
      showSearch_(ShowSearch),
      initialConnection_(Connection),
      pnlBuscar_(new QWidget(this)),
      lblBuscarCartalogo_(new QLabel(QStringLiteral("Buscar:"), pnlBuscar_)),
      edBuscarCatalogo_(new QLineEdit(pnlBuscar_)),
      cxbtnBuscarCatalogo_(new QPushButton(pnlBuscar_)),
      buttonLayout_(new QHBoxLayout(pnlBotones())),
      btnNuevo_(panelButton(QStringLiteral("btnNuevo"), pnlBotones())),
      btnEditar_(panelButton(QStringLiteral("btnEditar"), pnlBotones())),
      btnBorrar_(panelButton(QStringLiteral("btnBorrar"), pnlBotones())),
      btnCerrar_(panelButton(QStringLiteral("btnCerrar"), pnlBotones())),
      actCerrar_(new QAction(this)),
      actNewItem_(new QAction(this)),
      actEditItem_(new QAction(this)),
      actDeleteItem_(new QAction(this)),
      actBuscar_(new QAction(QStringLiteral("Bu&scar"), this)),
      actShowItem_(new QAction(QStringLiteral("Mostrar"), this)),
      mnuCatalog_(new QMenu(this)),
      qryCatalog_(new TNVKZQuery(this))
{
    setObjectName(QStringLiteral("FrmCatalog"));
    SetSizeable(true);
    qryCatalog_->setObjectName(QStringLiteral("qryCatalog"));
    qryCatalog_->setTag(1);

    // The search panel along the top.
    pnlBuscar_->setObjectName(QStringLiteral("pnlBuscar"));
    pnlBuscar_->setFixedHeight(41);
    lblBuscarCartalogo_->setObjectName(QStringLiteral("lblBuscarCartalogo"));
    edBuscarCatalogo_->setObjectName(QStringLiteral("edBuscarCatalogo"));
    edBuscarCatalogo_->setMinimumWidth(520);
    cxbtnBuscarCatalogo_->setObjectName(QStringLiteral("cxbtnBuscarCatalogo"));
    // Keeps the dialog from pressing this button by itself on Enter; FormKeyUp starts the search
    // when Enter is released in the box.
    cxbtnBuscarCatalogo_->setAutoDefault(false);
    auto *searchLayout = new QHBoxLayout(pnlBuscar_);
    searchLayout->setContentsMargins(12, 8, 12, 8);
    searchLayout->setSpacing(8);
    searchLayout->addWidget(lblBuscarCartalogo_);
    searchLayout->addWidget(edBuscarCatalogo_, 1);
    searchLayout->addWidget(cxbtnBuscarCatalogo_);
    InsertClientWidget(pnlBuscar_);

    // The actions.
    const auto name = [](QAction *action, const char *text) { action->setObjectName(QLatin1String(text)); };
    name(actCerrar_, "actCerrar");
    name(actNewItem_, "actNewItem");
    name(actEditItem_, "actEditItem");
    name(actDeleteItem_, "actDeleteItem");
    name(actBuscar_, "actBuscar");
    name(actShowItem_, "actShowItem");
    connectAction(actCerrar_, &QAction::triggered, this, [this] { close(); });
    connectAction(actNewItem_, &QAction::triggered, this, [this] {
        btnNuevo_->setEnabled(false);
        // The guard runs on every way out of NewItem, so the button cannot stay grey. It copies
        // the action's state instead of setting true, because the action may have changed
        // meanwhile.
        const auto restore = qScopeGuard([this] { btnNuevo_->setEnabled(actNewItem_->isEnabled()); });
        NewItem();
    });
    connectAction(actEditItem_, &QAction::triggered, this, [this] {
        btnEditar_->setEnabled(false);
        const auto restore = qScopeGuard([this] { btnEditar_->setEnabled(actEditItem_->isEnabled()); });
        EditItem();
    });
    connectAction(actShowItem_, &QAction::triggered, this, [this] {
        actShowItem_->setEnabled(false);
        // Showing a record has no button on the panel, so the action itself is disabled while
        // ShowItem runs. UpdateActions never touches this action, so true is the right state to
        // return to.
        const auto restore = qScopeGuard([this] { actShowItem_->setEnabled(true); });
        ShowItem();
    });
    connectAction(actDeleteItem_, &QAction::triggered, this, &TFrmCatalog::actDeleteItemExecute);
    connectAction(actBuscar_, &QAction::triggered, this, [this] { RefreshQuery(); });
    LinkButtonToAction(cxbtnBuscarCatalogo_, actBuscar_);
    LinkButtonToAction(btnNuevo_, actNewItem_);
    LinkButtonToAction(btnEditar_, actEditItem_);
    LinkButtonToAction(btnBorrar_, actDeleteItem_);
    LinkButtonToAction(btnCerrar_, actCerrar_);

    mnuCatalog_->setObjectName(QStringLiteral("mnuCatalog"));
    mnuCatalog_->addAction(actNewItem_);
    mnuCatalog_->addAction(actEditItem_);
    mnuCatalog_->addAction(actShowItem_);
    mnuCatalog_->addAction(actDeleteItem_);

    // The buttons: Nuevo at 12, Editar at 99, Borrar at 186 (81 wide, 6 apart), Cerrar at the right.
    buttonLayout_->setContentsMargins(12, 6, 8, 7);
    buttonLayout_->setSpacing(6);
    buttonLayout_->addWidget(btnNuevo_);
    buttonLayout_->addWidget(btnEditar_);
    buttonLayout_->addWidget(btnBorrar_);
    buttonLayout_->addStretch(1);
    buttonLayout_->addWidget(btnCerrar_);

    // The edit and delete actions need a record.
    connect(qryCatalog_, &DataSet::wasReset, this, &TFrmCatalog::UpdateActions);
    connect(qryCatalog_, &DataSet::rowsInserted, this, &TFrmCatalog::UpdateActions);
    connect(qryCatalog_, &DataSet::rowsRemoved, this, &TFrmCatalog::UpdateActions);
    // The query is still closed here, so editing and deleting start disabled until a list with
    // records is opened.
    UpdateActions();
    resize(760, 480);
}

TFrmCatalog::~TFrmCatalog() = default;

// With the three standard buttons at 0, 1 and 2 this gives 3, just before the stretch. The index
// does not move when a button is inserted there, so one inserted later lands to the left of an
// earlier one.
int TFrmCatalog::ButtonInsertIndex() const { return buttonLayout_->indexOf(btnBorrar_) + 1; }

// The order matters. The connection must be set before RefreshQuery, which picks the place of the
// search condition by the kind of server, and InitializeCatalog must run before the first SQL is
// built so that a derived catalog can still change what goes into it.
void TFrmCatalog::ConstructForm()
{
    constructing_ = false;
    TFrmBtnPanelBase::ConstructForm();
    currentID_ = -1;
    InitCatalogView(false);
    // Set explicitly in both cases, because SearchCondition asks isHidden. After this call the
    // answer concerns the panel itself, even though the window is not on screen yet.
    pnlBuscar_->setHidden(!showSearch_);
    if (initialConnection_)
        SetConnection(initialConnection_);
    {
        // While the flag is set RefreshQuery returns at once, so changes made in InitializeCatalog
        // do not open the query one by one. The guard clears it even after an exception; a flag
        // left set would stop all later searches.
        constructing_ = true;
        const auto done = qScopeGuard([this] { constructing_ = false; });
        InitializeCatalog();
    }
    RefreshQuery();
    SetupCatalog();

    actCerrar_->setText(tr("&Cerrar"));
    actNewItem_->setText(tr("&Nuevo"));
    actEditItem_->setText(tr("&Editar"));
    actDeleteItem_->setText(tr("&Borrar"));
}

// Only the enabled state follows the records. What the editor class allows is kept in the actions'
// visibility by SetupCatalog, so neither overwrites the other.
void TFrmCatalog::UpdateActions()
{
    const bool hasRecords = qryCatalog_->isActive() && !qryCatalog_->isEmpty();
    actEditItem_->setEnabled(hasRecords);
    actDeleteItem_->setEnabled(hasRecords);
}

void TFrmCatalog::FormShow()
{
    TFrmBtnPanelBase::FormShow();
    setWindowTitle(CatalogCaption());
    // ConstructForm has normally opened the list already; it is read again so that the window
    // shows the present records.
    if (qryCatalog_->isActive())
        RefreshCatalog();
}

// F5 reruns the existing SQL, so text typed but not yet searched for has no effect on it. Enter
// starts a search only while the focus is in the search box.
void TFrmCatalog::FormKeyUp(QKeyEvent *Key)
{
    TFrmBtnPanelBase::FormKeyUp(Key);
    if (Key->key() == Qt::Key_F5)
        RefreshCatalog();
    else if (isEnter(Key) && focusWidget() == edBuscarCatalogo_)
        actBuscar_->trigger();
}

bool TFrmCatalog::eventFilter(QObject *watched, QEvent *event)
{
    // The search panel leads to the hidden corner too (its clicks lie above the button panel).
    if (event->type() == QEvent::MouseButtonDblClick && watched == pnlBuscar_)
        pnlBotonesDblClick(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
    return TFrmBtnPanelBase::eventFilter(watched, event);
}

void TFrmCatalog::RefreshCatalog()
{
    CursorEsperaPrincipal wait;
    // Read before close, while there is still a current row; -1 means that none was current and
    // none is chosen afterwards.
    const int row = qryCatalog_->recNo();
    // One reset for the grid: it keeps its columns as they are.
    qryCatalog_->beginUpdate();
    // Declared after the wait cursor and therefore destroyed before it, so the grid's update still
    // happens under that cursor.
    const auto resume = qScopeGuard([this] { qryCatalog_->endUpdate(); });
    qryCatalog_->close();
    qryCatalog_->open();
    // The place is kept by row number, not by key. If row 4 was current and only 4 records remain,
    // the last row, 3, is taken. Callers that need a certain record call Locate afterwards.
    if (row >= 0 && !qryCatalog_->isEmpty())
        qryCatalog_->setRecNo(qMin(row, qryCatalog_->recordCount() - 1));
}

// Compares both values as text, so the number 7 finds a field that holds "7"; case counts. It
// reads the rows from the first one on, and a failed search leaves the current row where it was.
bool TFrmCatalog::Locate(const QString &Field, const QVariant &Value)
{
    const int column = qryCatalog_->findField(Field);
    if (column < 0 || !qryCatalog_->isActive())
        return false;
    const QString wanted = Value.toString();
    for (int row = 0; row < qryCatalog_->recordCount(); ++row) {
        if (qryCatalog_->value(row, column).toString() == wanted) {
            qryCatalog_->setRecNo(row);
            return true;
        }
    }
    return false;
}

// --- Words and answers.

int TFrmCatalog::ItemGender() const { return itemClass_ ? itemClass_->Gender() : 0; }

// The default depends on ItemGender, where 1 chooses the feminine words. Without an editor class
// that method gives 0, so a derived catalog gets feminine words here, and in both articles, by
// overriding ItemGender alone.
QString TFrmCatalog::NoneSelectedText() const
{
    if (itemClass_)
        return itemClass_->NoneSelectedText();
    return ItemGender() == 1 ? QStringLiteral("ninguna seleccionada") : QStringLiteral("ninguno seleccionado");
}

QString TFrmCatalog::ItemArticle() const
{
    if (itemClass_)
        return itemClass_->Article();
    return ItemGender() == 1 ? QStringLiteral("la") : QStringLiteral("el");
}

QString TFrmCatalog::ItemIndefiniteArticle() const
{
    if (itemClass_)
        return itemClass_->IndefiniteArticle();
    return ItemGender() == 1 ? QStringLiteral("una") : QStringLiteral("un");
}

QString TFrmCatalog::ItemName() const
{
    if (itemClass_)
        return itemClass_->ItemName();
    return QStringLiteral("objeto (%1)").arg(QLatin1String(metaObject()->className()));
}

QString TFrmCatalog::ItemPluralName() const
{
    if (itemClass_)
        return itemClass_->ItemPluralName();
    const QString name = ItemName();
    // back() needs at least one character, so an empty name gives an empty plural.
    if (name.isEmpty())
        return QString();
    return name + (TipoLetra(name.back()) == 1 ? QStringLiteral("es") : QStringLiteral("s"));
}

QString TFrmCatalog::CatalogCaption() const
{
    if (itemClass_)
        return itemClass_->CatalogCaption();
    QString caption = ItemPluralName();
    if (!caption.isEmpty())
        caption[0] = caption[0].toUpper();
    return caption;
}

// An empty answer leaves the matching clause out of the SQL. An empty FromClause goes further:
// RefreshQuery then builds nothing and opens the SQL that the query already has.
QString TFrmCatalog::FromClause() const { return itemClass_ ? itemClass_->FromClause() : QString(); }
QString TFrmCatalog::WhereClause() const { return itemClass_ ? itemClass_->WhereClause() : QString(); }
QString TFrmCatalog::OrderByClause() const { return itemClass_ ? itemClass_->OrderByClause() : QString(); }
QString TFrmCatalog::GroupByClause() const { return itemClass_ ? itemClass_->GroupByClause() : QString(); }
QString TFrmCatalog::KeyField() const { return itemClass_ ? itemClass_->KeyField() : QStringLiteral("ID"); }
QString TFrmCatalog::TableQualifier() const { return itemClass_ ? itemClass_->TableQualifier() : QString(); }

QString TFrmCatalog::IndefinitePhrase() const { return ItemIndefiniteArticle() + QLatin1Char(' ') + ItemWord(); }
QString TFrmCatalog::DefinitePhrase() const { return ItemArticle() + QLatin1Char(' ') + ItemWord(); }
QString TFrmCatalog::ItemWord() const { return itemClass_ ? itemClass_->ItemWord() : ItemName(); }

// Reads the key from the current row and not from currentID_, which remembers the last create or
// edit. Only number types and text are accepted: " 12 " gives 12, while "A12", a date or a missing
// value gives -1.
int TFrmCatalog::CurrentID() const
{
    if (!qryCatalog_->isActive() || qryCatalog_->recNo() < 0)
        return -1;
    const int field = qryCatalog_->findField(KeyField());
    if (field < 0)
        return -1;
    const QVariant value = qryCatalog_->fieldValue(field);
    switch (value.metaType().id()) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return value.toInt();
    case QMetaType::QString: {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        return ok ? number : -1;
    }
    default: return -1;
    }
}

// The dot is added only where it is lacking, so the qualifiers "est" and "est." both give "est.ID"
// for the key ID. When the editor class is absent or defines no columns, the key column is the
// only entry; RefreshQuery and SearchFields take a list of fewer than two as "no columns defined".
void TFrmCatalog::GetColumns(TColumnDefinitionArray &Defs) const
{
    QString qualifier = TableQualifier();
    if (!qualifier.isEmpty() && !qualifier.endsWith(QLatin1Char('.')))
        qualifier += QLatin1Char('.');
    Defs.clear();
    if (itemClass_) {
        itemClass_->GetColumns(Defs);
        for (const TColumnDefinition &def : std::as_const(Defs)) {
            if (def.Caption.compare(KeyField(), Qt::CaseInsensitive) == 0)
                return;
        }
    }
    InsertColumnDefinition(Defs, qualifier + KeyField(), QStringLiteral("ID(Debug)"), TColumnDefinition::kInteger, 0,
                           IsDebugMode(), 0);
}

bool TFrmCatalog::CanEditCurrent(QString &) const { return true; }

void TFrmCatalog::NotifyNewItem(TFrmItem *Editor)
{
    // The callback is optional, and calling an unset one would fail.
    if (onNewItem_)
        onNewItem_(Editor);
}

void TFrmCatalog::NotifyEditItem(TFrmItem *) {}

bool TFrmCatalog::HasPermission(int Operation) const
{
    return itemClass_ ? itemClass_->HasPermission(Operation) : true;
}

bool TFrmCatalog::CatalogPermits(int A, int B) const { return itemClass_ ? itemClass_->CatalogPermits(A, B) : true; }

QString TFrmCatalog::ExtraSearchCondition() const { return QString(); }

QString TFrmCatalog::Literal(const QString &Text) const
{
    // The query's own connection comes first, since the text becomes part of that query's SQL; the
    // form's connection serves only while the query has none.
    return LiteralFor(qryCatalog_->connection() ? qryCatalog_->connection() : GetConnection(), Text);
}

// During a search this still sees the SQL of the previous refresh, because RefreshQuery asks for
// the condition before it sets the new text. The result is kept as long as the window lives, so
// columns that change after the first search are not noticed.
QStringList TFrmCatalog::SearchFields()
{
    if (searchFieldsKnown_)
        return searchFields_;
    const QString sql = qryCatalog_->sql();
    TColumnDefinitionArray defs;
    GetColumns(defs);
    if (!sql.isEmpty())
        searchFields_ = ColumnasSelect(sql, sql.left(15).toUpper() == QLatin1String("SELECT * FROM ("));
    // A select list of "*" names no column: the table's own fields are searched then.
    if (searchFields_.isEmpty() || searchFields_ == QStringList{QStringLiteral("*")}) {
        searchFields_.clear();
        if (defs.size() < 2) {
            // The condition 1 = 0 returns no rows, yet the result still carries the field names,
            // which are all that is needed here.
            const std::unique_ptr<TNVKZQuery> query =
                OpenQuery(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(FromClause()), GetConnection());
            for (int i = 0; i < query->fieldCount(); ++i)
                searchFields_.append(query->fieldName(i));
        } else {
            for (const TColumnDefinition &def : std::as_const(defs))
                searchFields_.append(ColumnAlias(def.Expr));
        }
    }
    searchFieldsKnown_ = true;
    return searchFields_;
}

// Joins one LIKE per field with OR, so a match in a single field is enough: "mar" over ID and
// Nombre gives (ID LIKE ...) OR (Nombre LIKE ...), each with the literal for %mar%. An empty box
// or a hidden panel gives no condition.
QString TFrmCatalog::SearchCondition()
{
    const QString text = edBuscarCatalogo_->text();
    if (pnlBuscar_->isHidden() || text.isEmpty())
        return QString();
    const QString glue = QStringLiteral(" OR\r\n") + QString(7, QLatin1Char(' '));
    QStringList terms;
    for (const QString &field : SearchFields())
        terms.append(QStringLiteral("(%1 LIKE %2)").arg(field, Literal(QLatin1Char('%') + text + QLatin1Char('%'))));
    QString condition = terms.join(glue);
    // Adds a further alternative, which widens the search and never narrows it. The brackets keep
    // a compound condition together as one term.
    const auto orIn = [&](const QString &extra) {
        if (extra.isEmpty())
            return;
        if (!condition.isEmpty())
            condition += glue;
        condition += QLatin1Char('(') + extra + QLatin1Char(')');
    };
    if (itemClass_)
        orIn(itemClass_->SearchCondition(text));
    orIn(ExtraSearchCondition());
    return condition;
}

// Assembles the statement from scratch on each call and does not restore the current row, unlike
// RefreshCatalog. Grid updates are held back until the guard is released at the end, so closing
// and opening reach the grid together.
void TFrmCatalog::RefreshQuery()
{
    if (constructing_)
        return;
    CursorEsperaPrincipal wait;
    qryCatalog_->beginUpdate();
    const auto resume = qScopeGuard([this] { qryCatalog_->endUpdate(); });

    QString qualifier = TableQualifier();
    if (!qualifier.isEmpty() && !qualifier.endsWith(QLatin1Char('.')))
        qualifier += QLatin1Char('.');
    TColumnDefinitionArray defs;
    GetColumns(defs);
    qryCatalog_->close();
    const QString from = FromClause();
    if (!from.isEmpty()) {
        QString selectList = QStringLiteral("*");
        // A single definition is at most the key column that GetColumns adds, or one lone column,
        // so the table's own fields are selected with "*" instead.
        if (defs.size() >= 2) {
            QStringList expressions;
            for (const TColumnDefinition &def : std::as_const(defs))
                expressions.append(def.Expr);
            selectList = expressions.join(QStringLiteral(",\r\n") + QString(16, QLatin1Char(' ')));
        }
        QString conditions;
        // Each condition gets its own brackets because AND binds tighter than OR. A filter "A = 1
        // OR B = 2" becomes (A = 1 OR B = 2) AND (Borrado = 0); without them, rows with A = 1
        // would pass whatever their Borrado.
        const auto andIn = [&conditions](const QString &condition) {
            if (!conditions.isEmpty())
                conditions += QStringLiteral(" AND\r\n") + QString(6, QLatin1Char(' '));
            conditions += QLatin1Char('(') + condition + QLatin1Char(')');
        };
        if (!WhereClause().isEmpty())
            andIn(WhereClause());
        if (!fixedFilter_.isEmpty())
            andIn(fixedFilter_);
        // Added without a test, so WHERE is never empty. It also means that the table must have a
        // Borrado field; rows where it is not 0 stay out of the list.
        andIn(qualifier + QStringLiteral("Borrado = 0"));

        // The search uses the select list's aliases, so it goes into HAVING. SQLite refuses HAVING on a
        // query without grouping, but resolves those aliases in WHERE itself: there it joins the WHERE.
        const QString search = SearchCondition();
        const QString groupBy = GroupByClause();
        const NvkConnection *connection = qryCatalog_->connection();
        // A search on MySQL, or on any server when there is a GROUP BY, goes into HAVING. A query
        // without a connection counts as not MySQL.
        const bool searchInWhere = !search.isEmpty() && groupBy.isEmpty() && !(connection && connection->isMySql());
        if (searchInWhere)
            andIn(search);

        // The parts are added in the order SQL demands: WHERE, GROUP BY, HAVING, ORDER BY.
        QStringList lines;
        lines << QStringLiteral("SELECT DISTINCT ") + selectList << QStringLiteral("FROM ") + from
              << QStringLiteral("WHERE ") + conditions;
        if (!groupBy.isEmpty())
            lines << QStringLiteral("GROUP BY ") + groupBy;
        if (!search.isEmpty() && !searchInWhere)
            lines << QStringLiteral("HAVING ") + search;
        if (!OrderByClause().isEmpty())
            lines << QStringLiteral("ORDER BY ") + OrderByClause();
        qryCatalog_->setSQL(lines.join(kCrLf));
    }
    qryCatalog_->open();
}

// --- The record operations.

void TFrmCatalog::InitCatalogView(bool) {}
void TFrmCatalog::InitializeCatalog() {}
void TFrmCatalog::BeforeDelete() {}
// An override has to refresh the list itself or call this one, or the deleted record stays in
// view.
void TFrmCatalog::AfterDelete() { RefreshCatalog(); }

// Can only hide: an action that InitializeCatalog made invisible stays so even if the editor class
// permits the operation.
void TFrmCatalog::SetupCatalog()
{
    if (!itemClass_)
        return;
    actNewItem_->setVisible(actNewItem_->isVisible() && itemClass_->CanCreate());
    actEditItem_->setVisible(actEditItem_->isVisible() && itemClass_->CanEdit());
    actDeleteItem_->setVisible(actDeleteItem_->isVisible() && itemClass_->CanDeleteItems());
}

void TFrmCatalog::NewItem()
{
    if (!itemClass_) {
        showWarning(QStringLiteral("No se ha asignado un metodo para crear %1").arg(IndefinitePhrase()));
        return;
    }
    // A result of -1 means that no record was created; the list is then left alone and LastItemID
    // gives -1 as well.
    currentID_ = itemClass_->NewItem([this](TFrmItem *Editor) { NotifyNewItem(Editor); });
    if (currentID_ != -1) {
        RefreshCatalog();
        // RefreshCatalog only restores the row number, so the new record is looked up by key. If
        // the filter or the search leaves it out, the row from the refresh stays current.
        Locate(KeyField(), currentID_);
    }
}

// Checks for a record first, then lets CanEditCurrent refuse with a reason, and only then calls
// the editor class. With the words of "una estación", the first message reads "No se puede editar
// una estación porque no hay ninguna seleccionada."
void TFrmCatalog::EditItem()
{
    if (qryCatalog_->isEmpty()) {
        Prompts::showError(
            QString(QStringLiteral("No se puede editar %1 porque no hay ") + NoneSelectedText() + QLatin1Char('.'))
                .arg(IndefinitePhrase()));
        return;
    }
    QString reason;
    if (!CanEditCurrent(reason)) {
        Prompts::showError(reason);
        return;
    }
    currentID_ = CurrentID();
    if (!itemClass_) {
        showWarning(QStringLiteral("No se ha asignado un metodo para editar %1.").arg(IndefinitePhrase()));
        return;
    }
    int id = currentID_;
    if (itemClass_->EditItem(id, [this](TFrmItem *Editor) { NotifyEditItem(Editor); })) {
        currentID_ = id;
        RefreshCatalog();
        Locate(KeyField(), currentID_);
    } else {
        // Tells a caller of LastItemID that this edit produced no record.
        currentID_ = -1;
    }
}

// Leaves currentID_ and the list untouched, as nothing is expected to change. The editor is
// announced through NotifyEditItem, so an override of that method is called for showing as well as
// for editing.
void TFrmCatalog::ShowItem()
{
    if (qryCatalog_->isEmpty()) {
        Prompts::showError(
            QString(QStringLiteral("No se puede mostrar %1 porque no hay ") + NoneSelectedText() + QLatin1Char('.'))
                .arg(IndefinitePhrase()));
        return;
    }
    if (!itemClass_) {
        showWarning(QStringLiteral("No se ha asignado un metodo para mostrar %1.").arg(IndefinitePhrase()));
        return;
    }
    itemClass_->ShowItem(CurrentID(), [this](TFrmItem *Editor) { NotifyEditItem(Editor); });
}

bool TFrmCatalog::DeleteCurrent(QStringList &Reasons)
{
    if (!itemClass_) {
        showWarning(QStringLiteral("No se ha asignado un metodo para borrar %1.").arg(IndefinitePhrase()));
        // Reasons stays empty here, so actDeleteItemExecute adds no second message to the warning.
        return false;
    }
    return itemClass_->DeleteItem(CurrentID(), &Reasons, false, true);
}

// BeforeDelete runs before the outcome is known, so an override must also cope with a deletion
// that then fails. A failure without reasons ends silently.
void TFrmCatalog::actDeleteItemExecute()
{
    btnBorrar_->setEnabled(false);
    // After the last record is deleted the action is disabled, and the button then stays grey with
    // it.
    const auto restore = qScopeGuard([this] { btnBorrar_->setEnabled(actDeleteItem_->isEnabled()); });
    if (qryCatalog_->isEmpty()) {
        Prompts::showError(
            QString(QStringLiteral("No se puede borrar %1 porque no hay ") + NoneSelectedText() + QLatin1Char('.'))
                .arg(IndefinitePhrase()));
        return;
    }
    QStringList reasons;
    BeforeDelete();
    bool deleted;
    {
        // The inner block ends the wait cursor before the list of reasons is shown.
        CursorEsperaPrincipal wait;
        deleted = DeleteCurrent(reasons);
    }
    if (deleted) {
        AfterDelete();
    } else if (!reasons.isEmpty()) {
        QStringList lines;
        for (const QString &reason : std::as_const(reasons))
            lines.append(FormateaMensaje(reason));
        Prompts::showError(QStringLiteral("No fué posible borrar %1 por las siguientes razones:").arg(DefinitePhrase())
                           + QStringLiteral("\r\n\r\n") + lines.join(kCrLf));
    }
}

// The item name keeps apart the settings of catalogs for different tables, which share the object
// name FrmCatalog unless a derived class changes it. Changing any of the three parts makes the
// grid look under another name.
QString TFrmCatalog::GridStorageName(TNvkDBGrid *View) const
{
    return objectName() + QLatin1Char('-') + ItemName() + QLatin1Char('-') + View->ViewName();
}

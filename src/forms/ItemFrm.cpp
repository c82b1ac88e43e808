/*
 * Carries a catalog record through creating, editing, showing and deleting. TFrmItemClass
 * describes a kind of record and starts each operation: it checks permission, builds an editor,
 * prepares it, runs it modally and then saves and logs. TFrmItem is that editor; it keeps one row
 * in qryItem_, which feeds the bound fields through dsItem_, and its key in itemID_. A Prepare
 * function must run before the form is shown, since it sets the mode and opens the row that
 * caption, validation and saving rely on. Many small functions are defaults for derived classes to
 * override.
 */
#include "forms/ItemFrm.h"

#include "core/CursorEspera.h"
#include "core/NvkStrings.h"
#include "core/nvkDebugUtils.h"
#include "db/ActivityLog.h"
#include "db/ItemQuery.h"
#include "db/NvkDBUtils.h"
#include "db/SqlLiteral.h"
#include "forms/CatalogFrm.h"
#include "forms/CoolPanel.h"
#include "forms/DataSource.h"
#include "forms/GridPrinter.h"
#include "forms/NombresParecidosFrm.h"
#include "forms/SoloLectura.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCrLf2 = QStringLiteral("\r\n\r\n");

// A translatable resource text of the editors.
QString resourceText(const char *text) { return QCoreApplication::translate("TFrmItem", text); }

// The word for a gender: 0 masculine, 1 feminine, anything else empty.
QString byGender(int Gender, const char *Masculine, const char *Feminine)
{
    if (Gender == 0)
        return resourceText(Masculine);
    if (Gender == 1)
        return resourceText(Feminine);
    return QString();
}

bool endsInVowel(const QString &Word)
{
    // Accented vowels are listed too, so a word ending in "é" takes a plain "s".
    static const QString vowels = QStringLiteral("AEIOUaeiouÁÉÍÓÚáéíóúÄËÏÖÜäëïöü");
    return !Word.isEmpty() && vowels.contains(Word.back());
}

void showReasons(const QString &Heading, const QStringList &Reasons)
{
    // A refusal that gives no reasons is silent: the operation just does not take place.
    if (!Reasons.isEmpty())
        Prompts::showError(Heading + kCrLf2 + FormatErrorList(Reasons));
}

// Transaction steps on a connection; a refusal is a database error with the driver's text.
void check(bool Done, const NvkConnection &Connection)
{
    if (!Done)
        throw EDatabaseError(Connection.errorText(Connection.sqlDatabase().lastError()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// TFrmItemClass

TFrmItemClass::~TFrmItemClass() = default;

QString TFrmItemClass::KeyField() const { return QStringLiteral("ID"); }
// Separate from KeyField for catalogs whose query names the key column differently; NotifyCatalog
// finds the saved row by this one.
QString TFrmItemClass::CatalogKeyField() const { return KeyField(); }
QString TFrmItemClass::TimeStampField() const { return QStringLiteral("TS"); }
QString TFrmItemClass::PermissionField(int) const { return QString(); }
bool TFrmItemClass::CatalogPermits(int, int) const { return true; }
int TFrmItemClass::Gender() const { return 0; }
QString TFrmItemClass::ItemName() const { return QStringLiteral("item"); }

// Adds "s" after a vowel and "es" otherwise. It does not move accents: "Estación" would give
// "Estaciónes", so such a class supplies its own plural.
QString TFrmItemClass::ItemPluralName() const
{
    const QString name = ItemName();
    if (name.isEmpty())
        return QString();
    return name + (endsInVowel(name) ? QStringLiteral("s") : QStringLiteral("es"));
}

QString TFrmItemClass::CatalogCaption() const { return SentenceCase(ItemPluralName()); }
QString TFrmItemClass::SearchCondition(const QString &) const { return QString(); }
QString TFrmItemClass::FromClause() const { return TableName(); }
QString TFrmItemClass::TableQualifier() const { return QString(); }
QString TFrmItemClass::GroupByClause() const { return QString(); }
QString TFrmItemClass::OrderByClause() const { return QString(); }
QString TFrmItemClass::WhereClause() const { return QString(); }
QString TFrmItemClass::FilterText() const { return QString(); }
QString TFrmItemClass::FilterCaption() const { return QString(); }
void TFrmItemClass::AfterDelete(int) const {}
void TFrmItemClass::BeforeDelete(int) const {}

// Deletes by key on the default connection. Failures do not leave as exceptions of the program's
// Exception type; their text is added to Errors and the result is false, so an override should
// report in the same way.
bool TFrmItemClass::DeleteRecord(int ID, QStringList &Errors) const
{
    NvkConnection *connection = DefaultConnection();
    if (!connection) {
        Errors.append(QStringLiteral("No se ha definido un metodo para borrar %1.").arg(IndefinitePhrase()));
        return false;
    }
    try {
        EjecutaSQL(connection,
                   QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(TableName(), KeyField(), QString::number(ID)));
        return true;
    } catch (const Exception &error) {
        Errors.append(error.describe());
        return false;
    }
}

NvkConnection *TFrmItemClass::SaveConnection() const { return DefaultConnection(); }
bool TFrmItemClass::LogsActivity() const { return true; }
bool TFrmItemClass::ChecksSimilarNames() const { return true; }
// The column used for the caption, the delete question, the activity line and the duplicate check.
// An override that returns an empty text turns all of these uses off.
QString TFrmItemClass::NameField() const { return QStringLiteral("nombre"); }
QString TFrmItemClass::NameFieldCaption() const { return QStringLiteral("nombre"); }
QString TFrmItemClass::NameFieldArticle() const { return QStringLiteral("el"); }
void TFrmItemClass::AdjustBehaviorOptions(TNvkDBGrid *) const {}
void TFrmItemClass::AdjustCustomizeOptions(TNvkDBGrid *) const {}
void TFrmItemClass::AdjustDataOptions(TNvkDBGrid *) const {}
void TFrmItemClass::AdjustSelectionOptions(TNvkDBGrid *) const {}
void TFrmItemClass::AdjustViewOptions(TNvkDBGrid *) const {}

void TFrmItemClass::AdjustPrintLink(TGridPrinter &Printer) const
{
    Printer.SetReportTitle(QStringLiteral("Catálogo de %1").arg(ItemPluralName()));
}

bool TFrmItemClass::CanPrint() const { return true; }
bool TFrmItemClass::CanCreate() const { return true; }
bool TFrmItemClass::CanEdit() const { return true; }
bool TFrmItemClass::CanDeleteItems() const { return true; }
bool TFrmItemClass::CanEditItem(int, QStringList &) const { return true; }
bool TFrmItemClass::CanShowItem(int, QStringList &) const { return true; }
bool TFrmItemClass::CanCreateItem(QStringList &) const { return true; }
bool TFrmItemClass::CanDeleteItem(int, QStringList &) const { return true; }

QString TFrmItemClass::EditErrorHeading() const
{
    return QStringLiteral("No es posible editar %1 por las siguientes causas:").arg(DefinitePhrase());
}

QString TFrmItemClass::CreateErrorHeading() const
{
    return QStringLiteral("No es posible agregar %1 por las siguientes causas:").arg(IndefinitePhrase());
}

QString TFrmItemClass::DeleteErrorHeading() const
{
    return QStringLiteral("No es posible borrar %1 por las siguientes causas:").arg(DefinitePhrase());
}

bool TFrmItemClass::HasPermission(int) const { return true; }

// The gender decides the articles and adjectives from which the messages are put together, so a
// feminine item must override Gender.
QString TFrmItemClass::Article() const { return byGender(Gender(), "el", "la"); }
QString TFrmItemClass::IndefiniteArticle() const { return byGender(Gender(), "un", "una"); }
QString TFrmItemClass::NewWord() const { return byGender(Gender(), "nuevo", "nueva"); }
QString TFrmItemClass::NoneSelectedText() const
{
    return byGender(Gender(), "ninguno seleccionado", "ninguna seleccionada");
}
// The word used inside sentences; a class whose ItemName begins with a capital can give a
// lower-case form here.
QString TFrmItemClass::ItemWord() const { return ItemName(); }
QString TFrmItemClass::DefinitePhrase() const { return Article() + QLatin1Char(' ') + ItemWord(); }
QString TFrmItemClass::IndefinitePhrase() const { return IndefiniteArticle() + QLatin1Char(' ') + ItemWord(); }

qint64 TFrmItemClass::LogActivity(const QString &Action, const QString &User, int ObjectID, const QString &ObjectName,
                                  NvkConnection *Connection) const
{
    // The result -1 tells that no row was written because this kind of record keeps no log.
    if (!LogsActivity())
        return -1;
    return RegistraActividad(Connection, Action, User, ObjectID, ObjectName);
}

namespace {
// " (name)" after an activity line when the record has a name.
QString nameSuffix(const QString &Name) { return Name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Name); }
}  // namespace

// Returns the new record's key, or -1 when creation is refused, cancelled or fails to save. The
// activity line is written only after SaveItem has succeeded, because the key it states is not
// known earlier.
int TFrmItemClass::NewItem(const TItemCallback &Callback) const
{
    QStringList reasons;
    if (!CanCreateItem(reasons)) {
        showReasons(CreateErrorHeading(), reasons);
        return -1;
    }
    const std::unique_ptr<TFrmItem> editor = CreateEditor();
    // Done here and not in the editor's constructor, because it calls virtual functions that must
    // reach the derived class.
    editor->PrepareNew(Callback);
    if (editor->exec() != Prompts::mrOk) {
        // Drops the row PrepareNew appended, so that the query is not left in the middle of an
        // insert.
        editor->CancelChanges();
        return -1;
    }
    const int key = editor->SaveItem();
    if (key != -1)
        editor->LogActivity(
            QStringLiteral("Nuevo %1 ID: %2").arg(ClassName()).arg(key) + nameSuffix(editor->ItemNameValue()),
            QString(), key, TableName());
    return key;
}

// Returns true only when the record was saved. Refusal, cancelling and a failed save all give
// false; SaveItem has already shown its own error by then.
bool TFrmItemClass::EditItem(int &ID, const TItemCallback &Callback) const
{
    QStringList reasons;
    if (!CanEditItem(ID, reasons)) {
        showReasons(EditErrorHeading(), reasons);
        return false;
    }
    const std::unique_ptr<TFrmItem> editor = CreateEditor();
    editor->PrepareEdit(ID, Callback);
    if (editor->exec() != Prompts::mrOk) {
        editor->CancelChanges();
        return false;
    }
    ID = editor->ItemID();
    if (editor->SaveItem() == -1)
        return false;
    editor->LogActivity(
        QStringLiteral("Editar %1 ID = %2").arg(ClassName()).arg(ID) + nameSuffix(editor->ItemNameValue()), QString(),
        ID, TableName());
    return true;
}

// Uses the same editor in its read-only form, so there is nothing to save or to cancel afterwards.
void TFrmItemClass::ShowItem(int ID, const TItemCallback &Callback) const
{
    QStringList reasons;
    if (!CanShowItem(ID, reasons)) {
        showReasons(EditErrorHeading(), reasons);
        return;
    }
    const std::unique_ptr<TFrmItem> editor = CreateEditor();
    editor->PrepareShow(ID, Callback);
    editor->exec();
}

// Checks permission, asks the user if Confirm is set, then runs BeforeDelete, DeleteRecord and
// AfterDelete in that order. Errors from DeleteRecord are collected in the caller's list if one is
// given, and shown here only if ShowErrors is set.
bool TFrmItemClass::DeleteItem(int ID, QStringList *Errors, bool ShowErrors, bool Confirm) const
{
    QStringList reasons;
    if (!CanDeleteItem(ID, reasons)) {
        showReasons(DeleteErrorHeading(), reasons);
        return false;
    }
    QString name;
    bool nameRead = false;
    if (Confirm) {
        QString question = resourceText("¿Está seguro de querer borrar %s?");
        QString phrase = DefinitePhrase();
        if (!NameField().isEmpty()) {
            // The name is read before the deletion, both for the question and for the activity
            // line, as the row is gone afterwards.
            const std::unique_ptr<TNVKZQuery> query =
                TFrmBase::OpenQuery(QStringLiteral("SELECT %1 AS Nombre FROM %2 WHERE %3 = %4")
                                        .arg(NameField(), TableName(), KeyField(), QString::number(ID)));
            // The record may have been deleted elsewhere since the catalog was loaded; the user is
            // told and nothing is deleted.
            if (query->isEmpty()) {
                Prompts::showError(
                    QStringLiteral("Se quiere borrar %1 con el ID %2 y este no existe en la base de datos.")
                        .arg(DefinitePhrase(), QString::number(ID)));
                return false;
            }
            name = query->value(QStringLiteral("Nombre")).toString();
            nameRead = true;
            phrase += QStringLiteral(": ") + name;
        }
        question.replace(QStringLiteral("%s"), phrase);
        if (Prompts::messageBox(Prompts::Icon::Question, QString(), question, Prompts::Yes | Prompts::No)
            != Prompts::mrYes)
            return true;
    }
    QStringList ownErrors;
    // With no list from the caller a local one is used, so the code below has a list in either
    // case. Entries the caller's list already held are shown along with the new ones.
    QStringList &errors = Errors ? *Errors : ownErrors;
    BeforeDelete(ID);
    const bool deleted = DeleteRecord(ID, errors);
    if (deleted) {
        // The name is added only if it was read for the question; an unconfirmed deletion logs
        // just the ID.
        LogActivity(QStringLiteral("Borrar %1 ID: %2").arg(ClassName()).arg(ID)
                        + (nameRead ? QStringLiteral(" (%1)").arg(name) : QString()),
                    QString(), ID, TableName());
        // Runs only after a successful deletion, while BeforeDelete runs even if the deletion then
        // fails.
        AfterDelete(ID);
    } else if (ShowErrors) {
        QStringList lines;
        for (const QString &error : std::as_const(errors))
            lines.append(FormateaMensaje(error));
        Prompts::showError(QStringLiteral("No fué posible borrar %1 por las siguientes razones:").arg(DefinitePhrase())
                           + kCrLf2 + lines.join(QStringLiteral("\r\n")));
    }
    return deleted;
}

// ---------------------------------------------------------------------------------------------------
// TFrmItem

namespace {

// Typing right after the editor opens goes into the page's first field, not into the page tabs.
void FocusFirstField(QWidget *Page)
{
    // The focus chain is a ring through the whole window, so the walk ends on coming back to Page,
    // and widgets outside the page are skipped by the ancestor test.
    for (QWidget *widget = Page->nextInFocusChain(); widget && widget != Page; widget = widget->nextInFocusChain()) {
        // Visibility is tested relative to the page, so a field counts even while a parent of the
        // page is still hidden.
        if (Page->isAncestorOf(widget) && widget->isEnabled() && widget->isVisibleTo(Page)
            && (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace

TFrmItem::TFrmItem(Creation creation, QWidget *Owner)
    : TFrmOKCancel(creation, Owner),
      PageControl_(new QTabWidget(pnlMain())),
      tsDatosGenerales_(new QWidget),
      tsExtra_(new QWidget),
      memExtra_(new QPlainTextEdit(tsExtra_)),
      qryItem_(new TItemQuery(this)),
      dsItem_(new TDataSource(qryItem_, this))
{
    setObjectName(QStringLiteral("FrmItem"));
    qryItem_->setObjectName(QStringLiteral("qryItem"));
    qryItem_->setTag(1);
    dsItem_->setObjectName(QStringLiteral("dsItem"));

    PageControl_->setObjectName(QStringLiteral("PageControl"));
    tsDatosGenerales_->setObjectName(QStringLiteral("tsDatosGenerales"));
    tsExtra_->setObjectName(QStringLiteral("tsExtra"));
    // Added without texts; FormCreate sets them by position, so this order has to match its
    // indexes 0 and 1.
    PageControl_->addTab(tsDatosGenerales_, QString());
    PageControl_->addTab(tsExtra_, QString());
    // The pages are white like the form, whatever the style draws for tab pages.
    for (QWidget *page : {tsDatosGenerales_, tsExtra_}) {
        QPalette white = page->palette();
        white.setColor(QPalette::Window, Qt::white);
        page->setPalette(white);
        page->setAutoFillBackground(true);
    }

    memExtra_->setObjectName(QStringLiteral("memExtra"));
    memExtra_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *extraLayout = new QVBoxLayout(tsExtra_);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    extraLayout->addWidget(memExtra_);
    // The notes box is bound for every editor, even if the table has no such column; Validate
    // deals with that case.
    BindField(memExtra_, dsItem_, QStringLiteral("Extra"));

    auto *mainLayout = new QVBoxLayout(pnlMain());
    mainLayout->setContentsMargins(16, 16, 16, 16);
    mainLayout->addWidget(PageControl_);

    connect(dsItem_, &TDataSource::DataChange, this, &TFrmItem::dsItemDataChange);
    // Posting a new record gives it its key, and itemID_ takes it over here. NotifyCatalog depends
    // on this to find the new row.
    connect(qryItem_, &TItemQuery::afterPost, this, [this] {
        const int key = qryItem_->findField(ItemClass().KeyField());
        if (key >= 0)
            itemID_ = qryItem_->fieldValue(key).toInt();
    });
    resize(602, 435);
}

TFrmItem::~TFrmItem() = default;

void TFrmItem::FormCreate()
{
    TFrmOKCancel::FormCreate();
    PageControl_->setTabText(0, resourceText("Datos generales"));
    PageControl_->setTabText(1, resourceText("Observaciones"));
}

void TFrmItem::FormShow()
{
    // The inherited part runs first, and the page is chosen before the focus is set, because the
    // first field is looked for on the current page.
    TFrmOKCancel::FormShow();
    PageControl_->setCurrentIndex(InitialPage());
    FocusFirstField(PageControl_->currentWidget());
}

int TFrmItem::InitialPage() const { return 0; }

void TFrmItem::InitNewItem() {}
// Showing prepares the form as editing does unless a derived class overrides this, so an
// InitEditItem that writes to fields is also called when the row is not in edit state.
void TFrmItem::InitShowItem() { InitEditItem(); }
void TFrmItem::InitEditItem() {}
void TFrmItem::BeforeSave() {}
void TFrmItem::AfterSave() {}

void TFrmItem::NotifyCatalog()
{
    auto *catalog = qobject_cast<TFrmCatalog *>(TFrmBase::EmbeddedForm());
    // Classes are compared by address, so ItemClass must return the same object on every call, as
    // a static instance does. A catalog of another kind is left alone.
    if (!catalog || catalog->ItemClass() != &ItemClass())
        return;
    // The refresh comes first, since a new record is not in the catalog's rows until they are read
    // again.
    catalog->RefreshCatalog();
    catalog->Locate(ItemClass().CatalogKeyField(), itemID_);
}

QString TFrmItem::ItemNameValue() const
{
    const QString field = ItemClass().NameField();
    // Also empty when the query is closed or the table lacks the name column, so callers need no
    // checks of their own.
    if (field.isEmpty() || !qryItem_->isActive() || qryItem_->findField(field) < 0)
        return QString();
    return qryItem_->value(field).toString();
}

qint64 TFrmItem::LogActivity(const QString &Action, const QString &User, int ObjectID, const QString &ObjectName,
                             NvkConnection *Connection)
{
    return ItemClass().LogActivity(Action, User, ObjectID, ObjectName, Connection);
}

QString TFrmItem::AcceptErrorHeading() const
{
    return QStringLiteral("No es posible guardar %1 por las siguientes causas:").arg(ItemClass().DefinitePhrase());
}

// Builds the title from the mode, the item name and the record's name: an Estación named "Norte"
// that is only shown gives "Mostrando Estación: Norte". The name is left out while there is no
// open query to read it from.
void TFrmItem::UpdateCaption()
{
    QString word;
    if (mode_ == mEdit)
        word = SentenceCase(resourceText("editando"));
    else if (mode_ == mNew)
        word = SentenceCase(ItemClass().NewWord());
    else
        word = QStringLiteral("Mostrando");
    QString caption = word + QLatin1Char(' ') + ItemClass().ItemName();
    const QString field = ItemClass().NameField();
    if (!field.isEmpty() && qryItem_->isActive() && qryItem_->findField(field) >= 0)
        caption += QStringLiteral(": ") + qryItem_->value(field).toString();
    setWindowTitle(caption);
}

void TFrmItem::dsItemDataChange(int Column)
{
    // Keeps the title in step while the name is typed; a negative column stands for no single
    // field and is ignored.
    if (Column >= 0 && qryItem_->fieldName(Column).compare(ItemClass().NameField(), Qt::CaseInsensitive) == 0)
        UpdateCaption();
}

// Opens the table empty and appends a row. The callback runs after the append, so it can already
// fill in fields, and InitNewItem runs last, so it sees what the callback set.
void TFrmItem::PrepareNew(const TItemCallback &Callback)
{
    const TFrmItemClass &itemClass = ItemClass();
    mode_ = mNew;
    setWindowTitle(SentenceCase(itemClass.NewWord() + QLatin1Char(' ') + itemClass.ItemName()));
    qryItem_->close();
    qryItem_->setConnection(GetConnection());
    qryItem_->setTableName(itemClass.TableName());
    qryItem_->setKeyField(itemClass.KeyField());
    // The table's columns and no row.
    qryItem_->setSQL(
        QStringLiteral("SELECT * FROM %1 WHERE %2 <> %2").arg(itemClass.TableName(), itemClass.KeyField()));
    qryItem_->open();
    qryItem_->append();
    if (Callback)
        Callback(this);
    // There is no key until the row is posted, and -1 marks that.
    itemID_ = -1;
    InitNewItem();
}

// Loads a single row by key for both editing and showing. An ID that does not exist gives an empty
// result, not an error.
void TFrmItem::OpenRecord(int ID)
{
    const TFrmItemClass &itemClass = ItemClass();
    itemID_ = ID;
    qryItem_->close();
    qryItem_->setConnection(GetConnection());
    qryItem_->setTableName(itemClass.TableName());
    qryItem_->setKeyField(itemClass.KeyField());
    qryItem_->setSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                         .arg(itemClass.TableName(), itemClass.KeyField(), QString::number(ID)));
    qryItem_->open();
    UpdateCaption();
}

void TFrmItem::PrepareEdit(int ID, const TItemCallback &Callback)
{
    CursorEsperaPrincipal wait;
    mode_ = mEdit;
    OpenRecord(ID);
    // The row goes into edit state before the callback and InitEditItem, so both can change
    // fields.
    qryItem_->edit();
    if (Callback)
        Callback(this);
    InitEditItem();
}

// Works like PrepareEdit but never puts the row into edit state. The callback runs twice, once
// before InitShowItem and once after the buttons have changed, so it must stand being repeated.
void TFrmItem::PrepareShow(int ID, const TItemCallback &Callback)
{
    {
        // The inner block ends the wait cursor before the form is turned into a read-only one.
        CursorEsperaPrincipal wait;
        mode_ = mShow;
        OpenRecord(ID);
        if (Callback)
            Callback(this);
        InitShowItem();
    }
    actOK()->setVisible(false);
    actCancel()->setText(QStringLiteral("&Cerrar"));
    if (Callback)
        Callback(this);
    SoloLectura(this);
    // Comes after SoloLectura, so that the close button ends up enabled whatever that call did to
    // the controls.
    btnCancelar()->setEnabled(true);
}

void TFrmItem::CancelChanges()
{
    // Does nothing for a row that is merely open, so it can be called whichever way the editor was
    // closed.
    if (qryItem_->state() == DataSet::dsInsert || qryItem_->state() == DataSet::dsEdit)
        qryItem_->cancel();
}

// Checks the notes column, then that the name is present, then that it is not a duplicate, and
// last asks about similar names. Problems are added to Errors and the first ones do not stop the
// later checks, so the user sees them together.
bool TFrmItem::Validate(QStringList &Errors)
{
    const TFrmItemClass &itemClass = ItemClass();
    // Observaciones typed into a table without the column would be dropped without a word; the editor
    // stays open with the text instead.
    const bool extraKept = memExtra_->toPlainText().isEmpty() || qryItem_->findField(QStringLiteral("Extra")) >= 0;
    if (!extraKept) {
        Errors.append(QStringLiteral("\\*A la tabla %1 de la base de datos %2 le falta la columna Extra: las "
                                     "observaciones no se pueden guardar. Cópielas a otro lugar o bórrelas para "
                                     "guardar lo demás.")
                          .arg(itemClass.TableName(),
                               GetConnection() ? QDir::toNativeSeparators(GetConnection()->database()) : QString()));
    }
    const QString field = itemClass.NameField();
    // Without a name column, the checks below have nothing to compare, and the notes alone decide.
    if (field.isEmpty())
        return extraKept;
    bool valid = extraKept;
    const QVariant name = qryItem_->value(field);
    // An empty text counts as no name at all, as for any data-aware text field.
    if (name.isNull() || name.toString().isEmpty()) {
        valid = false;
        Errors.append(QStringLiteral("No se ha especificado %1 %2 de %3")
                          .arg(itemClass.NameFieldArticle(), itemClass.NameFieldCaption(), itemClass.DefinitePhrase()));
    }
    const QString text = name.toString();
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %1 = %3")
                      .arg(field, itemClass.TableName(), LiteralFor(GetConnection(), text));
    // While editing, the record itself would be found under its own name, so its ID is left out. A
    // new record has no row yet and needs no such condition.
    if (mode_ == mEdit)
        sql += QStringLiteral(" AND ID <> %1").arg(itemID_);
    const std::unique_ptr<TNVKZQuery> query = OpenQuery(sql, GetConnection());
    if (!query->isEmpty()) {
        Errors.append(QStringLiteral("Ya existe %1 %2").arg(itemClass.DefinitePhrase(), CadenaSQL(text)));
        return false;
    }
    // Asked last and only for a new record that passed everything else, so the user is not
    // troubled with it before the plain errors are solved. Stopping here adds nothing to Errors,
    // as the user has already been asked.
    if (valid && mode_ == mNew && itemClass.ChecksSimilarNames()
        && AskSimilarNames(text, itemClass.TableName(), GetConnection(), QStringLiteral("Borrado = 0"),
                           itemClass.Gender() != 0, field, itemClass.ItemPluralName()))
        return false;
    return valid;
}

// Writes the row and returns its key, or -1 after showing the error. BeforeSave, the save and
// AfterSave share one transaction, so what the hooks write on this connection is kept or undone
// together with the row.
int TFrmItem::SaveItem()
{
    CursorEsperaPrincipal wait;
    const TFrmItemClass &itemClass = ItemClass();
    NvkConnection *connection = GetConnection();
    bool inTransaction = false;
    try {
        // Thrown inside the try block, so that a missing connection is reported in the same way as
        // a database error.
        if (!connection)
            throw EAssertionFailed(QStringLiteral("No se ha asignado la coneccion a la base de datos"));
        connection->connect();
        check(connection->sqlDatabase().transaction(), *connection);
        // Set only once the transaction has really begun, so the handler does not roll back one
        // that never started.
        inTransaction = true;
        BeforeSave();
        qryItem_->save();
        AfterSave();
        check(connection->sqlDatabase().commit(), *connection);
        // Cleared right after the commit: an error from the steps below can no longer undo the
        // saved row.
        inTransaction = false;
        // Read from the row after posting, so a new record gives the key it was assigned.
        const int key = qryItem_->value(itemClass.KeyField()).toInt();
        if (!itemClass.TimeStampField().isEmpty()) {
            // Not every database keeps a time stamp (Config.db has no NOW()): a failure here is ignored.
            try {
                // Runs after the commit, so that its failure, which is ignored, cannot spoil the
                // transaction holding the record.
                ExecuteSQL(QStringLiteral("UPDATE %1 SET %2 = NOW() WHERE %3 = %4")
                               .arg(itemClass.TableName(), itemClass.TimeStampField(), itemClass.KeyField(),
                                    QString::number(key)),
                           itemClass.SaveConnection());
            } catch (const Exception &) {
            }
        }
        // After the commit and the time stamp, so the catalog reads the row in its final state.
        NotifyCatalog();
        return key;
    } catch (const Exception &error) {
        Prompts::showError(QStringLiteral("No fué posible guardar %1.").arg(itemClass.DefinitePhrase()) + kCrLf2
                           + QStringLiteral("Excepción: ") + error.className() + QStringLiteral("\r\nMensaje: ")
                           + error.message());
        if (inTransaction)
            connection->sqlDatabase().rollback();
        // In debug mode the exception goes on to the caller after the message; otherwise the
        // caller learns of the failure only through -1.
        if (IsDebugMode())
            throw;
        return -1;
    }
}

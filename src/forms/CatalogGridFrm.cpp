/*
 * Puts a catalog's query on screen as a grid whose rows can be filtered, printed and exported. The
 * constructor wires widgets and signals; SetupCatalog later creates the filter and the columns,
 * because they depend on the item class and the query's fields. From then on each reset of the
 * data set runs the same three steps: hide rejected rows, enforce the column rules, share out the
 * width. Fields, model columns and logical header sections share one index, while the order on
 * screen is the header's visual one. The rows and columns hidden in the grid are the state that
 * fitting and export read.
 */
#include "forms/CatalogGridFrm.h"

#include "core/ActionHandler.h"
#include "core/CursorEspera.h"
#include "core/Settings.h"
#include "core/nvkDebugUtils.h"
#include "db/DataSetFilter.h"
#include "db/NvkConnection.h"
#include "db/NvkZQuery.h"
#include "forms/ActionButton.h"
#include "forms/BoldFont.h"
#include "forms/GridColumns.h"
#include "forms/GridPrinter.h"
#include "forms/NvkDBGrid.h"
#include "forms/PanelButton.h"
#include "forms/XlsWorkbook.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// IsColor and IsCheck count only for integer columns, and IsColor wins when both are set. A kind
// without a case of its own gets the default display.
TGridColumns::Display displayOf(const TColumnDefinition &Def)
{
    switch (Def.Kind) {
    case TColumnDefinition::kText: return TGridColumns::dsText;
    case TColumnDefinition::kInteger:
        return Def.IsColor ? TGridColumns::dsColor : Def.IsCheck ? TGridColumns::dsCheck : TGridColumns::dsDefault;
    case TColumnDefinition::kCurrency: return TGridColumns::dsCurrency;
    case TColumnDefinition::kDate: return TGridColumns::dsDate;
    case TColumnDefinition::kTime: return TGridColumns::dsTime;
    case TColumnDefinition::kDateTime: return TGridColumns::dsDateTime;
    default: return TGridColumns::dsDefault;
    }
}

// Pixels. BuildColumns gives this to the key column even when its definition asks for another
// width.
constexpr int KeyColumnWidth = 30;

// Hands the events of one object to a function (the form's own filter also sees every key of its
// children, and runs before the form's members exist).
class EventHook : public QObject {
public:
    // The watched object becomes the parent and so deletes the hook, which is why the caller can
    // use a bare new and keep no pointer.
    EventHook(QObject *Watched, std::function<void(QEvent *)> Handler) : QObject(Watched), handler_(std::move(Handler))
    {
        Watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        handler_(event);
        // False lets the event go on to the watched object; the hook just looks on.
        return false;
    }

private:
    std::function<void(QEvent *)> handler_;
};

}  // namespace

// Members are initialised in the order the class declares them, not the order written here.
// columns_ needs cxgCatalog_ and GridPrinter_ needs columns_, so those declarations must keep
// their relative order.
TFrmCatalogGrid::TFrmCatalogGrid(Creation creation, QWidget *Owner, const TFrmItemClass *ItemClass,
                                 const QString &FixedFilter, bool ShowSearch, NvkConnection *Connection)
    : TFrmCatalog(creation, Owner, ItemClass, FixedFilter, ShowSearch, Connection),
      lvlCatalog_(new QTabBar(this)),
      cxgCatalog_(new TNvkDBGrid(QStringLiteral("cxgCatalog"), QStringLiteral("dbtvCatalog"), this)),
      columns_(new TGridColumns(cxgCatalog_)),
      chkFiltro_(new QCheckBox(pnlBotones())),
      btnImprimirCatalogo_(panelButton(QStringLiteral("btnImprimirCatalogo"), pnlBotones())),
      actImprimir_(new QAction(this)),
      actExportToExcel_(new QAction(QStringLiteral("Exportar a Excel"), this)),
      actAjustarColumnas_(new QAction(QStringLiteral("Ajustar columnas"), this)),
      actRestaurarColumnas_(new QAction(QStringLiteral("Restaurar columnas"), this)),
      GridPrinter_(new TGridPrinter(columns_, this)),
      tmrHint_(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmCatalogGrid"));

    // The grid, under the tab of its only level.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("pnlCatalog"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(8, 4, 8, 8);
    areaLayout->setSpacing(0);
    lvlCatalog_->setObjectName(QStringLiteral("lvlCatalog"));
    lvlCatalog_->setDrawBase(false);
    lvlCatalog_->setExpanding(false);
    lvlCatalog_->addTab(QString());
    areaLayout->addWidget(lvlCatalog_);
    areaLayout->addWidget(cxgCatalog_, 1);
    InsertClientWidget(area, 1);

    cxgCatalog_->SetDataSet(qryCatalog());
    cxgCatalog_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxgCatalog_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxgCatalog_->setSelectionMode(QAbstractItemView::SingleSelection);
    cxgCatalog_->setAlternatingRowColors(true);
    cxgCatalog_->setWordWrap(false);
    cxgCatalog_->verticalHeader()->hide();
    cxgCatalog_->verticalHeader()->setDefaultSectionSize(cxgCatalog_->fontMetrics().height() + 8);
    cxgCatalog_->horizontalHeader()->setSectionsMovable(true);
    cxgCatalog_->horizontalHeader()->setHighlightSections(false);
    cxgCatalog_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxgCatalog_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &Pos) { mnuCatalog()->popup(cxgCatalog_->viewport()->mapToGlobal(Pos)); });
    cxgCatalog_->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxgCatalog_->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            &TFrmCatalogGrid::ShowColumnsMenu);
    // A header click makes that column the one the incremental search looks in.
    connect(cxgCatalog_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Column) {
        // Without a current cell row() is -1, and the click then selects in row 0. An empty grid
        // is left alone, since it has no index to select.
        const int row = qMax(0, cxgCatalog_->currentIndex().row());
        if (cxgCatalog_->model()->rowCount() > 0)
            cxgCatalog_->setCurrentIndex(cxgCatalog_->model()->index(row, Column));
    });
    cxgCatalog_->SetOnCellDblClick([this](const QModelIndex &Index) { cxgCatalogCellDblClick(Index); });
    // Without tracking, Qt sends MouseMove only while a button is held, and hovering would show no
    // hints.
    cxgCatalog_->viewport()->setMouseTracking(true);
    new EventHook(cxgCatalog_->viewport(), [this](QEvent *event) {
        switch (event->type()) {
        case QEvent::MouseMove: ShowCellHint(static_cast<QMouseEvent *>(event)->position().toPoint()); break;
        case QEvent::Leave: HideHint(); break;
        case QEvent::Resize: FitColumnsToWidth(); break;
        default: break;
        }
    });
    // Every new list: the filter again, the columns as designed, fitted to the width.
    connect(qryCatalog(), &DataSet::wasReset, this, [this] {
        ApplyFilter();
        EnforceColumns();
        FitColumnsToWidth();
    });

    chkFiltro_->setObjectName(QStringLiteral("chkFiltro"));
    // Checked before the signal is connected, so construction does not run ApplyFilter. A filter
    // that SetupCatalog creates later is therefore on from the start.
    chkFiltro_->setChecked(true);
    // Stays hidden until SetupCatalog finds an item class with a filter text.
    chkFiltro_->setHidden(true);
    makeBold(chkFiltro_);
    connect(chkFiltro_, &QCheckBox::toggled, this, [this] { ApplyFilter(); });

    actImprimir_->setObjectName(QStringLiteral("actImprimir"));
    actExportToExcel_->setObjectName(QStringLiteral("actExportToExcel"));
    actAjustarColumnas_->setObjectName(QStringLiteral("actAjustarColumnas"));
    actRestaurarColumnas_->setObjectName(QStringLiteral("actRestaurarColumnas"));
    connectAction(actImprimir_, &QAction::triggered, this, [this] {
        PreparePrint();
        GridPrinter_->Preview(this);
    });
    connectAction(actExportToExcel_, &QAction::triggered, this, &TFrmCatalogGrid::actExportToExcelExecute);
    connectAction(actAjustarColumnas_, &QAction::triggered, this, &TFrmCatalogGrid::BestFitColumns);
    connectAction(actRestaurarColumnas_, &QAction::triggered, this, [this] {
        ResetGridLayouts(this);
        close();
    });
    LinkButtonToAction(btnImprimirCatalogo_, actImprimir_);
    ButtonLayout()->insertWidget(ButtonInsertIndex(), btnImprimirCatalogo_);
    // The check box sits just left of Cerrar.
    ButtonLayout()->insertWidget(ButtonLayout()->indexOf(btnCerrar()), chkFiltro_);

    // The menu's print item has a caption of its own and follows the print action.
    auto *mnuImprimir = new QAction(QStringLiteral("Imprimir &Listado"), this);
    mnuImprimir->setObjectName(QStringLiteral("mnuImprimirListado"));
    // The menu item triggers the print action instead of printing itself, so preparation and
    // preview have a single path.
    connect(mnuImprimir, &QAction::triggered, actImprimir_, &QAction::trigger);
    // SetupCatalog may hide the print action after this point; the changed signal carries that
    // over to the menu item.
    connect(actImprimir_, &QAction::changed, mnuImprimir, [this, mnuImprimir] {
        mnuImprimir->setVisible(actImprimir_->isVisible());
        mnuImprimir->setEnabled(actImprimir_->isEnabled());
    });
    mnuCatalog()->addSeparator();
    mnuCatalog()->addAction(mnuImprimir);
    mnuCatalog()->addAction(actExportToExcel_);
    mnuCatalog()->addSeparator();
    mnuCatalog()->addAction(actAjustarColumnas_);
    mnuCatalog()->addAction(actRestaurarColumnas_);

    tmrHint_->setObjectName(QStringLiteral("tmrHint"));
    tmrHint_->setInterval(2500);
    // One tip gets one countdown of 2500 ms, started by ShowCellHint and stopped by HideHint.
    tmrHint_->setSingleShot(true);
    connect(tmrHint_, &QTimer::timeout, this, [this] {
        tmrHint_->stop();
        QToolTip::hideText();
        QCoreApplication::processEvents();
        // hintRow_ and hintColumn_ keep their values, but with this flag down the next mouse move
        // in the same cell shows the hint again.
        hintShown_ = false;
    });
}

TFrmCatalogGrid::~TFrmCatalogGrid() = default;

// Fills in the texts the constructor left empty: the caption of the grid's single tab and the
// print action's text.
void TFrmCatalogGrid::InitCatalogView(bool)
{
    lvlCatalog_->setTabText(0, CatalogCaption());
    actImprimir_->setText(tr("&Listado"));
}

// Runs the base setup first, then applies the item class's grid options, the optional filter and
// the columns. Without an item class the options and the filter are skipped, but the columns are
// still built.
void TFrmCatalogGrid::SetupCatalog()
{
    TFrmCatalog::SetupCatalog();
    const TFrmItemClass *itemClass = ItemClass();
    if (itemClass) {
        itemClass->AdjustBehaviorOptions(cxgCatalog_);
        itemClass->AdjustCustomizeOptions(cxgCatalog_);
        itemClass->AdjustDataOptions(cxgCatalog_);
        itemClass->AdjustSelectionOptions(cxgCatalog_);
        itemClass->AdjustViewOptions(cxgCatalog_);
        if (!itemClass->FilterText().isEmpty()) {
            chkFiltro_->setText(itemClass->FilterCaption());
            chkFiltro_->setHidden(false);
            filter_ = std::make_unique<DataSetFilter>(*qryCatalog(), itemClass->FilterText());
            ApplyFilter();
        }
    }
    TColumnDefinitionArray defs;
    GetColumns(defs);
    // Columns are built once. A later call leaves captions and designed widths alone and goes
    // straight to enforcing and fitting.
    if (!columnsBuilt_)
        BuildColumns(defs);
    // The current visibility is part of the condition, so CanPrint can hide the action but cannot
    // bring back one that is already hidden.
    if (itemClass)
        actImprimir_->setVisible(actImprimir_->isVisible() && itemClass->CanPrint());
    SetColumnSizing(IsDebugMode());
    EnforceColumns();
    FitColumnsToWidth();
}

// Pairs definitions with fields by position, so the definitions must follow the order of the
// select list. With 4 definitions and 5 fields, the field at index 4 gets a default definition:
// text display, offered, header width unchanged and no caption set.
void TFrmCatalogGrid::BuildColumns(const TColumnDefinitionArray &Defs)
{
    const DataSet *data = qryCatalog();
    QHeaderView *header = cxgCatalog_->horizontalHeader();
    for (int i = 0; i < data->fieldCount(); ++i) {
        const QString field = data->fieldName(i);
        // A field beyond the definitions (a hand-written select list) keeps the default settings.
        const TColumnDefinition def = i < Defs.size() ? Defs[i] : TColumnDefinition{};
        if (i < Defs.size())
            columns_->SetCaption(field, def.Caption.trimmed());
        columns_->SetDisplay(field, displayOf(def));
        // The key column is tested first, so its fixed width beats the definition's. A width of 0
        // or less leaves the section at its present size.
        if (field.compare(KeyField(), Qt::CaseInsensitive) == 0)
            header->resizeSection(i, KeyColumnWidth);
        else if (def.Width > 0)
            header->resizeSection(i, def.Width);
        ColumnDesign design;
        // A _HINT field stays hidden even if its definition is visible: it carries the hint text
        // that HintText reads for another column.
        design.offered = def.Visible && !field.endsWith(QLatin1String("_HINT"), Qt::CaseInsensitive);
        // Stored under the upper-cased name; EnforceColumns and ShowColumnsMenu must upper-case it
        // the same way to find it.
        design_.insert(field.toUpper(), design);
        header->setSectionHidden(i, !design.offered);
    }
    // With no fields yet the flag stays false, so the next SetupCatalog tries again.
    columnsBuilt_ = data->fieldCount() > 0;
}

// Apart from the key column in debug mode this only hides and never shows, so an offered column
// that the user switched off stays off.
void TFrmCatalogGrid::EnforceColumns()
{
    const DataSet *data = qryCatalog();
    QHeaderView *header = cxgCatalog_->horizontalHeader();
    const bool debug = IsDebugMode();
    for (int i = 0; i < data->fieldCount(); ++i) {
        const QString field = data->fieldName(i);
        const bool isKey = field.compare(KeyField(), Qt::CaseInsensitive) == 0;
        if (debug && isKey) {
            header->setSectionHidden(i, false);
            // moveSection works with visual positions, hence the conversion: a key field at
            // logical 3 and visual 2 moves from 2 to 0. Logical indexes do not change, so the loop
            // can go on counting fields.
            header->moveSection(header->visualIndex(i), 0);
        } else if (!design_.value(field.toUpper()).offered) {
            header->setSectionHidden(i, true);
        }
    }
}

// Fixed stops the user from dragging column edges, but resizeSection still works from code, so
// FitColumnsToWidth can do its job in both modes.
void TFrmCatalogGrid::SetColumnSizing(bool Sizeable)
{
    cxgCatalog_->horizontalHeader()->setSectionResizeMode(Sizeable ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Columns the user may widen may outgrow the grid; fitted ones never do.
    cxgCatalog_->setHorizontalScrollBarPolicy(Sizeable ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

// Example: visible widths 100, 100 and 100 in a viewport of 200 give 66, 66 and 200 - 132 = 68. No
// column is made narrower than the header's minimum section size.
void TFrmCatalogGrid::FitColumnsToWidth()
{
    QHeaderView *header = cxgCatalog_->horizontalHeader();
    const int available = cxgCatalog_->viewport()->width();
    QList<int> visible;
    int total = 0;
    // Walks in screen order, so the column that takes the remainder is the rightmost visible one.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        visible.append(logical);
        total += header->sectionSize(logical);
    }
    // Covers a grid with all columns hidden, one that has no width yet, and one that already fits.
    // The test on total also protects the division below.
    if (visible.isEmpty() || total <= 0 || available <= 0 || total == available)
        return;
    // Each column keeps its share; the last one takes what rounding leaves.
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const int logical = visible[i];
        // Each size is read before its own section is resized, so the shares come from the old
        // widths that total was summed from. The product is taken in 64 bits so that it cannot
        // overflow an int.
        const int width = i + 1 < visible.size() ? qMax(header->minimumSectionSize(),
                                                        int(qint64(header->sectionSize(logical)) * available / total))
                                                 : qMax(header->minimumSectionSize(), available - used);
        header->resizeSection(logical, width);
        used += width;
    }
}

// The content widths serve as proportions: after the fit, columns keep their relation to each
// other but not necessarily their exact content width.
void TFrmCatalogGrid::BestFitColumns()
{
    cxgCatalog_->resizeColumnsToContents();
    FitColumnsToWidth();
}

// Sets the hidden state of every row in both directions, so clearing the check box brings all rows
// back. Without a filter_ nothing is filtered, whatever the box says.
void TFrmCatalogGrid::ApplyFilter()
{
    const DataSet *data = qryCatalog();
    const bool filtering = filter_ && chkFiltro_->isChecked();
    int firstShown = -1;
    for (int row = 0; row < data->recordCount(); ++row) {
        const bool shown = !filtering || filter_->Accepts(*data, row);
        cxgCatalog_->setRowHidden(row, !shown);
        if (shown && firstShown < 0)
            firstShown = row;
    }
    // The current record is one of those shown.
    if (filtering && data->recNo() >= 0 && cxgCatalog_->isRowHidden(data->recNo()) && firstShown >= 0)
        qryCatalog()->setRecNo(firstShown);
}

void TFrmCatalogGrid::FormShow()
{
    TFrmCatalog::FormShow();
    // The stored layout was applied by name; the designed rules still hold.
    EnforceColumns();
    // Comes last because hiding a column above changes what the remaining ones have to fill.
    FitColumnsToWidth();
}

void TFrmCatalogGrid::FormKeyUp(QKeyEvent *Key)
{
    TFrmCatalog::FormKeyUp(Key);
    QWidget *focused = QApplication::focusWidget();
    // The base handler has already run, so IsDebugMode is read as that handler leaves it. Focus
    // may be on the grid itself or on a widget inside it.
    if (Key->key() == Qt::Key_F5 && focused && (focused == cxgCatalog_ || cxgCatalog_->isAncestorOf(focused)))
        SetColumnSizing(IsDebugMode());
}

void TFrmCatalogGrid::cxgCatalogCellDblClick(const QModelIndex &)
{
    // A double click reaches here only over a data cell; Enter comes without one and means the
    // current row.
    if (qryCatalog()->isEmpty())
        return;
    // Goes through the edit action, so a double click does nothing where editing is disabled or
    // hidden.
    if (actEditItem()->isEnabled() && actEditItem()->isVisible())
        actEditItem()->trigger();
}

// Lists the offered columns in screen order, including those now hidden, so that they can be
// switched on again. Columns that may not be shown are left out.
void TFrmCatalogGrid::ShowColumnsMenu(const QPoint &Pos)
{
    QHeaderView *header = cxgCatalog_->horizontalHeader();
    QMenu menu(this);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        const QString field = qryCatalog()->fieldName(logical);
        if (!design_.value(field.toUpper()).offered)
            continue;
        QAction *item = menu.addAction(columns_->Caption(logical));
        item->setCheckable(true);
        // Set before the signal is connected; otherwise filling the menu would already toggle
        // sections.
        item->setChecked(!header->isSectionHidden(logical));
        connectAction(item, &QAction::toggled, this, [this, header, logical, item] {
            header->setSectionHidden(logical, !item->isChecked());
            FitColumnsToWidth();
        });
    }
    // exec blocks until the menu closes, so the local menu and its items outlive the toggles that
    // the lambdas handle.
    menu.exec(header->mapToGlobal(Pos));
}

// For a column NOMBRE the field NOMBRE_HINT comes first. If that field exists but is blank, the
// result is empty and the cell's own text is not used instead. Without it, text and default
// columns repeat their displayed text, while the other kinds give no hint.
QString TFrmCatalogGrid::HintText(const QModelIndex &Index) const
{
    const DataSet *data = qryCatalog();
    const QString field = data->fieldName(Index.column());
    // A field <column>_HINT of the record, when the grid has it, holds the column's hint.
    const int hintField = data->findField(field + QStringLiteral("_HINT"));
    if (hintField >= 0)
        return data->value(Index.row(), hintField).toString().trimmed();
    const TGridColumns::Display kind = columns_->DisplayOf(Index.column());
    if (kind == TGridColumns::dsText || kind == TGridColumns::dsDefault)
        return columns_->DisplayText(Index.row(), Index.column()).trimmed();
    return QString();
}

void TFrmCatalogGrid::ShowCellHint(const QPoint &Pos)
{
    const QModelIndex index = cxgCatalog_->indexAt(Pos);
    if (!index.isValid()) {
        HideHint();
        return;
    }
    // Moves inside the cell whose tip is showing stop here, so the tip does not flicker and its
    // countdown is not restarted.
    if (index.row() == hintRow_ && index.column() == hintColumn_ && hintShown_)
        return;
    HideHint();
    hintRow_ = index.row();
    hintColumn_ = index.column();
    const QString hint = HintText(index);
    if (hint.isEmpty())
        return;
    // Tahoma 8 for these hints only: the application's other tool tips keep their font.
    const QString text =
        QStringLiteral("<span style=\"font-family:Tahoma; font-size:8pt\">%1</span>").arg(hint.toHtmlEscaped());
    QToolTip::showText(cxgCatalog_->viewport()->mapToGlobal(Pos), text, cxgCatalog_->viewport());
    hintShown_ = true;
    tmrHint_->start();
}

void TFrmCatalogGrid::HideHint()
{
    tmrHint_->stop();
    // QToolTip is shared by the whole application, so it is hidden only when the tip was put up by
    // this grid.
    if (hintShown_)
        QToolTip::hideText();
    hintShown_ = false;
}

void TFrmCatalogGrid::BeforeDelete()
{
    TFrmCatalog::BeforeDelete();
    // Is -1 when no cell is current, which makes AfterDelete leave the position alone.
    focusedRow_ = cxgCatalog_->currentIndex().row();
}

void TFrmCatalogGrid::AfterDelete()
{
    TFrmCatalog::AfterDelete();
    const int count = qryCatalog()->recordCount();
    // The record that moved up into the deleted one's place becomes current. After deleting row 4
    // of 5 (rows 0 to 4), count is 4 and the new last row, 3, is taken.
    if (focusedRow_ >= 0 && count > 0)
        qryCatalog()->setRecNo(qMin(focusedRow_, count - 1));
}

// Must run before each preview, since the printer object is reused: old footers are cleared first,
// then the item class makes its adjustments, and the title and footers set here come last.
void TFrmCatalogGrid::PreparePrint()
{
    GridPrinter_->ClearFooters();
    if (ItemClass())
        ItemClass()->AdjustPrintLink(*GridPrinter_);
    GridPrinter_->SetReportTitle(tr("Catálogo de") + QLatin1Char(' ') + ItemPluralName());
    const QString footer = Settings::footerText();
    if (!footer.isEmpty())
        GridPrinter_->SetFooter(TGridPrinter::fpLeft, footer);
    GridPrinter_->SetFooter(
        TGridPrinter::fpCenter,
        QStringLiteral("Impreso el ") + AppContext::now().date().toString(QStringLiteral("dd/MM/yyyy")));
    GridPrinter_->SetFooter(TGridPrinter::fpRight, QStringLiteral("Página") + QStringLiteral(" [Page # of Pages #]"));
}

void TFrmCatalogGrid::actExportToExcelExecute()
{
    QString fileName =
        Prompts::handler().chooseSaveFile(QStringLiteral("Exporta reporte a Excel"), QString(),
                                          QStringLiteral("Archivos de Excel (*.xls *.XLS)"), QStringLiteral(".xls"));
    // An empty name means that no file was chosen, and nothing is reported.
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName);
    // The name always ends in .xls: "lista" and "lista.XLS" both become "lista.xls", and "a.b.txt"
    // becomes "a.b.xls", since only the last suffix is replaced.
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    fileName = info.dir().filePath(base + QStringLiteral(".xls"));
    try {
        // Lives only inside the try block, so it is destroyed before either message appears, on
        // success as well as on an exception.
        CursorEsperaPrincipal wait;
        ExportToExcel(fileName);
    } catch (const Exception &error) {
        Prompts::showError(error.message());
        return;
    }
    Prompts::showMessage(QStringLiteral("El reporte fué generado."));
}

// Exports what the grid shows, in its on-screen order. Sheet row 0 holds the captions and the
// records follow from row 1.
void TFrmCatalogGrid::ExportToExcel(const QString &FileName) const
{
    const QHeaderView *header = cxgCatalog_->horizontalHeader();
    const QAbstractItemModel *model = cxgCatalog_->model();
    TXlsWorkbook workbook(CatalogCaption());
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        workbook.SetText(0, int(columns.size()), columns_->Caption(logical), TXlsWorkbook::csBold);
        workbook.SetColumnWidth(int(columns.size()), header->sectionSize(logical));
        // The position in this list is the sheet column. If logical 1 is hidden and logical 2 was
        // dragged to the front of 0, the list is 2, 0 and sheet column 0 holds logical 2.
        columns.append(logical);
    }
    // Counted apart from the grid row, so rows hidden by the filter leave no gaps in the sheet.
    int sheetRow = 1;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (cxgCatalog_->isRowHidden(row))
            continue;
        for (int c = 0; c < columns.size(); ++c) {
            const int logical = columns[c];
            const QVariant value = model->index(row, logical).data();
            // A null value leaves its cell unwritten, instead of turning into a zero or an empty
            // text.
            if (value.isNull())
                continue;
            const TGridColumns::Display kind = columns_->DisplayOf(logical);
            const int type = value.metaType().id();
            if (kind == TGridColumns::dsDate || kind == TGridColumns::dsTime || kind == TGridColumns::dsDateTime
                || type == QMetaType::QDateTime || type == QMetaType::QDate) {
                // A QDate value has no time part, so it gets the date style even in a date-time
                // column.
                const TXlsWorkbook::CellStyle style = kind == TGridColumns::dsDate || type == QMetaType::QDate
                                                          ? TXlsWorkbook::csDate
                                                      : kind == TGridColumns::dsTime ? TXlsWorkbook::csTime
                                                                                     : TXlsWorkbook::csDateTime;
                // A bare time needs a day to form a QDateTime. Excel's serial dates count from
                // 1899-12-30, so the time lands on day 0 and 06:00 corresponds to 0.25.
                const QDateTime moment =
                    type == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), value.toTime()) : value.toDateTime();
                workbook.SetDateTime(sheetRow, c, moment, style);
            } else if (kind != TGridColumns::dsText && value.canConvert<double>() && type != QMetaType::QString) {
                workbook.SetNumber(
                    sheetRow, c, value.toDouble(),
                    kind == TGridColumns::dsCurrency ? TXlsWorkbook::csCurrency : TXlsWorkbook::csGeneral);
            } else {
                workbook.SetText(sheetRow, c, columns_->DisplayText(row, logical));
            }
        }
        ++sheetRow;
    }
    workbook.Save(FileName);
}

/*
 * Shows a data set as a table through three layers: a DataSetModel reads it, a FilterProxy hides
 * the rows that a filter rejects, and the view paints the rest. CellDelegate and Header ask
 * typeOfColumn for the field type, which it finds by going back through the proxy to the data set,
 * and format or align accordingly. SetDataSet drops the filter before it changes the source. When
 * the model is reset, FitColumns sizes the columns, unless automatic width is on and they stretch
 * to fill the grid.
 */
#include "support/DebugGrid.h"

#include "core/FormatSettings.h"
#include "db/DataSetFilter.h"
#include "db/DataSetModel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace {

// Columns fitted when a data set's fields appear get some air beside their content, but are never wider
// than the limit.
constexpr int FittedPadding = 12;
constexpr int MaxFittedWidth = 320;
constexpr int FittedRows = 200;

bool isNumeric(DataSet::FieldType type)
{
    return type == DataSet::ftSmallint || type == DataSet::ftInteger || type == DataSet::ftLargeint
           || type == DataSet::ftFloat || type == DataSet::ftBCD;
}

// Column numbers can be used directly because the proxy drops rows but leaves columns as they are.
// Any break in the chain, such as no data set or a column out of range, gives ftUnknown, which the
// callers show without special format.
DataSet::FieldType typeOfColumn(const QAbstractItemModel *model, int column)
{
    const auto *proxy = qobject_cast<const QSortFilterProxyModel *>(model);
    const auto *source = proxy ? qobject_cast<const DataSetModel *>(proxy->sourceModel()) : nullptr;
    const DataSet *data = source ? source->dataSet() : nullptr;
    return data && column >= 0 && column < data->fieldCount() ? data->fieldType(column) : DataSet::ftUnknown;
}

// A decimal (currency) value as money is written: thousands grouped, at least two decimals, none lost.
QString currencyText(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    // Fifteen significant digits are what a double reliably keeps of a decimal number, so binary
    // noise does not show up as extra decimals. For example, 1234.5 has one decimal and is shown
    // with two, while 0.12345 keeps its five.
    const QString plain = QString::number(number, 'g', 15);
    const int point = plain.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 || plain.contains(QLatin1Char('e')) ? 0 : int(plain.size() - point - 1);
    return QLocale().toString(number, 'f', qMax(2, decimals));
}

// The rows a filter accepts, in the source order (no sorting).
class FilterProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Takes ownership; null lets every row through. Rows are judged again at once, but this is not
    // a model reset, so the column widths stay as they were.
    void setFilter(std::unique_ptr<DataSetFilter> filter)
    {
        filter_ = std::move(filter);
        invalidateFilter();
    }
    bool filtered() const { return filter_ != nullptr; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        if (!filter_)
            return true;
        // The cast relies on the grid's constructor, which gives this proxy a DataSetModel as its
        // source. The row number is passed to the filter as the data set's own.
        const auto *source = static_cast<const DataSetModel *>(sourceModel());
        return source->dataSet() && filter_->Accepts(*source->dataSet(), sourceRow);
    }

private:
    std::unique_ptr<DataSetFilter> filter_;
};

// Values shown in the program's formats; numbers to the right.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills in text and alignment first; what follows overwrites them, so the
        // order matters.
        QStyledItemDelegate::initStyleOption(option, index);
        const DataSet::FieldType type = typeOfColumn(index.model(), index.column());
        if (isNumeric(type))
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        const QVariant value = index.data(Qt::DisplayRole);
        // Null values keep the base text. Without this exit a null number would go through
        // currencyText and a null blob would be marked as if it had content.
        if (value.isNull())
            return;
        switch (type) {
        case DataSet::ftDateTime: option->text = value.toDateTime().toString(FormatSettings::DateTimeFormat); break;
        case DataSet::ftDate: option->text = value.toDate().toString(FormatSettings::ShortDateFormat); break;
        case DataSet::ftTime: option->text = value.toTime().toString(FormatSettings::LongTimeFormat); break;
        case DataSet::ftBCD: option->text = currencyText(value); break;
        case DataSet::ftBlob: option->text = QStringLiteral("(BLOB)"); break;
        case DataSet::ftMemo:
        // Line breaks and runs of blanks shrink to single spaces, so a memo fits on one row.
        case DataSet::ftWideMemo: option->text = value.toString().simplified(); break;
        default: break;
        }
    }
};

// Decimal (currency) columns carry their header to the right, over the figures.
class Header : public QHeaderView {
public:
    explicit Header(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // Narrower than the test for cells: integer and float columns have figures on the right
        // but keep the usual header alignment.
        if (typeOfColumn(model(), logicalIndex) == DataSet::ftBCD)
            option->textAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

}  // namespace

TDebugGrid::TDebugGrid(const QString &Name, QWidget *parent)
    : QTableView(parent),
      source_(new DataSetModel(nullptr, this)),
      proxy_(new FilterProxy(this))
{
    setObjectName(Name);
    proxy_->setSourceModel(source_);
    // A QHeaderView created by hand is not clickable by default, so the click settings have to
    // follow on the new header; sectionClicked depends on them.
    setHorizontalHeader(new Header(this));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setModel(proxy_);
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    // One Tab stop: the arrows move inside the grid, Tab goes on to the window's next control.
    setTabKeyNavigation(false);
    SetReadOnly(true);
    // Header and cell clicks both record the column, so clickedColumn_ holds the one used last,
    // whichever way it was chosen.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        clickedColumn_ = column;
        Q_EMIT headerClicked(column);
    });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { clickedColumn_ = index.column(); });
    // The proxy passes on a reset of its source, so the columns are fitted again when the fields
    // change.
    connect(proxy_, &QAbstractItemModel::modelReset, this, &TDebugGrid::FitColumns);
}

TDebugGrid::~TDebugGrid() = default;

DataSet *TDebugGrid::GetDataSet() const { return source_->dataSet(); }

void TDebugGrid::SetDataSet(DataSet *Value)
{
    // The old filter goes first, since it would otherwise be run against the rows of the new data
    // set. The clicked column returns to -1, meaning none.
    static_cast<FilterProxy *>(proxy_)->setFilter(nullptr);
    source_->setDataSet(Value);
    clickedColumn_ = -1;
    SetColumnAutoWidth(autoWidth_);
}

// Decides what a click selects: the whole row when read-only, a single cell otherwise. One
// selection at a time holds in both cases.
void TDebugGrid::SetReadOnly(bool Value)
{
    readOnly_ = Value;
    setSelectionBehavior(Value ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TDebugGrid::SetFilter(std::unique_ptr<DataSetFilter> Filter)
{
    static_cast<FilterProxy *>(proxy_)->setFilter(std::move(Filter));
}

bool TDebugGrid::Filtered() const { return static_cast<const FilterProxy *>(proxy_)->filtered(); }

QString TDebugGrid::FieldTypeName(int Column) const { return DataSet::fieldTypeName(typeOfColumn(proxy_, Column)); }

void TDebugGrid::ApplyBestFit()
{
    // Stretched sections ignore widths set for them, so automatic width is turned off first. The
    // limit used by FitColumns does not apply here.
    SetColumnAutoWidth(false);
    resizeColumnsToContents();
}

void TDebugGrid::FitColumns()
{
    if (autoWidth_)
        return;
    // The first rows are enough to judge a column, and keep a large result quick to show.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int rows = qMin(model()->rowCount(), FittedRows);
    for (int column = 0; column < model()->columnCount(); ++column) {
        // Starting from the header's own width keeps the title readable even when the cells are
        // narrow or there are no rows.
        int width = horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < rows; ++row)
            width = qMax(width, itemDelegate()->sizeHint(option, model()->index(row, column)).width() + 1);
        // The padding counts towards the limit: a width of 50 becomes 62, and one of 315 would be
        // 327 and is cut to 320.
        setColumnWidth(column, qMin(width + FittedPadding, MaxFittedWidth));
    }
}

void TDebugGrid::SetColumnAutoWidth(bool Value)
{
    // The flag is stored as well as applied, because FitColumns reads it and SetDataSet applies it
    // again. Interactive mode lets the user drag the widths.
    autoWidth_ = Value;
    horizontalHeader()->setSectionResizeMode(Value ? QHeaderView::Stretch : QHeaderView::Interactive);
}

// Counts the rows that pass the filter, including those scrolled out of view.
int TDebugGrid::VisibleRowCount() const { return proxy_->rowCount(); }

/*
 * Keeps a table view's current row in step with a data set's record number, and saves and restores
 * the column layout. Cursor moves arrive in FollowDataSetRow, while row changes made in the grid
 * go back through setRecNo; followingDataSet_ stops the first from setting off the second. A
 * restored layout waits in pendingLayout_ until the header has columns, then ApplyLayout uses it
 * once.
 */
#include "forms/NvkDBGrid.h"

#include "db/DataSetModel.h"

#include <QHeaderView>
#include <QSettings>

namespace {
const QString ColumnsKey = QStringLiteral("Columns");
const QString NameKey = QStringLiteral("Name");
const QString WidthKey = QStringLiteral("Width");
const QString HiddenKey = QStringLiteral("Hidden");
}  // namespace

TNvkDBGrid::TNvkDBGrid(const QString &Name, const QString &ViewName, QWidget *parent)
    : QTableView(parent),
      viewName_(ViewName),
      model_(new DataSetModel(nullptr, this))
{
    setObjectName(Name);
    setModel(model_);
    // One Tab stop: the arrows move inside the grid, Tab goes on to the window's next control.
    setTabKeyNavigation(false);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (onCellDblClick_)
            onCellDblClick_(index);
    });
    // This must come after setModel(), which gives the view a new selection model; a connection to
    // the earlier one would miss the row changes.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (!followingDataSet_ && dataSet_ && current.isValid())
            dataSet_->setRecNo(current.row());
    });
    connect(horizontalHeader(), &QHeaderView::sectionCountChanged, this, [this](int, int newCount) {
        if (newCount > 0 && !pendingLayout_.isEmpty())
            ApplyLayout();
    });
}

TNvkDBGrid::~TNvkDBGrid() = default;

void TNvkDBGrid::SetDataSet(DataSet *Value)
{
    // Without this the previous data set would go on moving the current row of a grid that now
    // shows another one.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = Value;
    model_->setDataSet(Value);
    if (Value) {
        connect(Value, &DataSet::currentRowChanged, this, &TNvkDBGrid::FollowDataSetRow);
        connect(Value, &DataSet::wasReset, this, [this] { FollowDataSetRow(dataSet_->recNo()); });
        FollowDataSetRow(Value->recNo());
    }
}

void TNvkDBGrid::FollowDataSetRow(int row)
{
    // A record number outside the model, as in an empty data set, leaves the current cell as it
    // is.
    if (row < 0 || row >= model_->rowCount())
        return;
    followingDataSet_ = true;
    // The user's column is kept, so moving through the records does not scroll the grid back to
    // the first column.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    setCurrentIndex(model_->index(row, column));
    followingDataSet_ = false;
}

QString TNvkDBGrid::ColumnName(int logicalIndex) const
{
    return model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TNvkDBGrid::StoreLayout(QSettings &Settings) const
{
    const QHeaderView *header = horizontalHeader();
    if (header->count() == 0)
        return;
    Settings.beginWriteArray(ColumnsKey, header->count());
    for (int visual = 0; visual < header->count(); ++visual) {
        // Entries are written in visual order, so the array index itself records the position and
        // needs no key of its own.
        const int logical = header->logicalIndex(visual);
        Settings.setArrayIndex(visual);
        Settings.setValue(NameKey, ColumnName(logical));
        Settings.setValue(WidthKey, header->sectionSize(logical));
        Settings.setValue(HiddenKey, header->isSectionHidden(logical));
    }
    Settings.endArray();
}

void TNvkDBGrid::RestoreLayout(QSettings &Settings)
{
    const int count = Settings.beginReadArray(ColumnsKey);
    QList<ColumnLayout> layout;
    for (int i = 0; i < count; ++i) {
        Settings.setArrayIndex(i);
        // A missing width reads as -1, which ApplyLayout takes as "leave the width alone".
        layout.append({Settings.value(NameKey).toString(), Settings.value(WidthKey, -1).toInt(),
                       Settings.value(HiddenKey, false).toBool()});
    }
    Settings.endArray();
    if (layout.isEmpty())
        return;
    pendingLayout_ = layout;
    if (horizontalHeader()->count() > 0)
        ApplyLayout();
}

void TNvkDBGrid::ApplyLayout()
{
    QHeaderView *header = horizontalHeader();
    int position = 0;
    for (const ColumnLayout &column : std::as_const(pendingLayout_)) {
        int logical = -1;
        for (int i = 0; i < header->count(); ++i) {
            if (ColumnName(i).compare(column.name, Qt::CaseInsensitive) == 0) {
                logical = i;
                break;
            }
        }
        if (logical < 0)
            continue;
        // Position advances for found columns alone, so a stored name that no longer exists leaves
        // no gap. With columns A, B, C and a layout of C, A: C moves to 0, giving C, A, B; A then
        // stays at 1 and B ends last.
        header->moveSection(header->visualIndex(logical), position++);
        // Qt reports size 0 for a hidden section, so a column stored while hidden has no width to
        // apply.
        if (column.width > 0)
            header->resizeSection(logical, column.width);
        header->setSectionHidden(logical, column.hidden);
    }
    // Cleared so that a later change in the number of columns does not undo what the user has
    // rearranged since.
    pendingLayout_.clear();
}

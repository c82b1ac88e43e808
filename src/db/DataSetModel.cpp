/*
 * Presents a data set to Qt views by forwarding its change signals as model notifications and
 * reading counts, values and headers from it on request, with no copy kept here. Row insertions
 * and removals pass straight through as begin/end pairs, while resets go through resetting_, which
 * keeps beginResetModel and endResetModel paired.
 */
#include "db/DataSetModel.h"

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent), dataSet_(dataSet)
{
    connectDataSet();
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    if (dataSet == dataSet_)
        return;
    beginResetModel();
    // Drops every connection to this model, lambdas included, so the old data set can no longer
    // drive it.
    if (dataSet_)
        dataSet_->disconnect(this);
    dataSet_ = dataSet;
    connectDataSet();
    endResetModel();
}

void DataSetModel::connectDataSet()
{
    if (!dataSet_)
        return;
    // Repeated announcements before one wasReset open only a single model reset.
    connect(dataSet_, &DataSet::aboutToBeReset, this, [this] {
        if (!resetting_) {
            resetting_ = true;
            beginResetModel();
        }
    });
    connect(dataSet_, &DataSet::wasReset, this, &DataSetModel::onReset);
    connect(dataSet_, &DataSet::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(dataSet_, &DataSet::rowsInserted, this, [this] { endInsertRows(); });
    connect(dataSet_, &DataSet::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(dataSet_, &DataSet::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(dataSet_, &DataSet::rowChanged, this, [this](int row) {
        const int columns = columnCount();
        // With 4 fields the range is columns 0 to 3; with none, the last index would be invalid.
        if (columns > 0)
            Q_EMIT dataChanged(index(row, 0), index(row, columns - 1));
    });
    // A data set destroyed under the model leaves it empty.
    connect(dataSet_, &QObject::destroyed, this, [this] {
        if (!resetting_)
            beginResetModel();
        dataSet_ = nullptr;
        resetting_ = false;
        endResetModel();
    });
}

void DataSetModel::onReset()
{
    // A wasReset that had no announcement still gets its opening call here.
    if (!resetting_)
        beginResetModel();
    resetting_ = false;
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // An inactive data set has no rows, though columnCount still reports its fields.
    if (parent.isValid() || !dataSet_ || !dataSet_->isActive())
        return 0;
    return dataSet_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !dataSet_)
        return 0;
    return dataSet_->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !dataSet_ || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    return dataSet_->value(index.row(), index.column());
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (dataSet_ && section >= 0 && section < dataSet_->fieldCount())
            return dataSet_->fieldName(section);
        return QVariant();
    }
    // Row headers count from 1, so row 0 shows 1.
    return section + 1;
}

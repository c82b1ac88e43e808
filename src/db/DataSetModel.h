#pragma once
// A read-only table model over any data set, for QTableView grids: one column per field (header = field
// name), one row per record. It follows the data set's notifications, including a single reset after a
// bulk load with display updates suspended. Values out of range (while a reset is under way) read as null.

#include <QAbstractTableModel>
#include <QPointer>

#include "db/DataSet.h"

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataSetModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);

    DataSet *dataSet() const { return dataSet_; }
    void setDataSet(DataSet *dataSet);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void connectDataSet();
    void onReset();

    QPointer<DataSet> dataSet_;
    bool resetting_ = false;
};

#pragma once
// TNvkDBGrid: the data grid of the windows. A table view over one data set (one column per field, one row
// per record) whose current row follows the data set's cursor both ways. Its objectName is the grid's
// name (cxgCatalog) and ViewName the name of the view it shows (dbtvCatalog); the base form stores the
// column layout under both names. A cell double-click handler may be set; the base form also calls it,
// without a cell, for Enter.

#include <QModelIndex>
#include <QPointer>
#include <QTableView>
#include <functional>

#include "db/DataSet.h"

class DataSetModel;
class QSettings;

class TNvkDBGrid : public QTableView {
    Q_OBJECT

public:
    // Receives the double-clicked cell; an invalid index when the call stands for Enter.
    using CellDblClickHandler = std::function<void(const QModelIndex &)>;

    TNvkDBGrid(const QString &Name, const QString &ViewName, QWidget *parent = nullptr);
    ~TNvkDBGrid() override;

    QString ViewName() const { return viewName_; }

    DataSet *GetDataSet() const { return dataSet_; }
    void SetDataSet(DataSet *Value);

    const CellDblClickHandler &OnCellDblClick() const { return onCellDblClick_; }
    void SetOnCellDblClick(CellDblClickHandler Handler) { onCellDblClick_ = std::move(Handler); }

    // Column order, widths and hidden columns, by field name, in the current group of Settings. A grid
    // without columns stores nothing (the stored layout is kept); a layout restored before the columns
    // exist is applied when they appear. Columns the layout does not name keep their order after the
    // named ones.
    void StoreLayout(QSettings &Settings) const;
    void RestoreLayout(QSettings &Settings);

private:
    struct ColumnLayout {
        QString name;
        int width;
        bool hidden;
    };

    QString ColumnName(int logicalIndex) const;
    void ApplyLayout();
    void FollowDataSetRow(int row);

    QString viewName_;
    QPointer<DataSet> dataSet_;
    DataSetModel *model_;
    CellDblClickHandler onCellDblClick_;
    QList<ColumnLayout> pendingLayout_;
    bool followingDataSet_ = false;
};

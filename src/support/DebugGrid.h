#pragma once
// TDebugGrid: the grid of the developer tools. It shows any data set, one column per field in field order,
// without ever writing to it or moving its cursor: date and time fields in the program's formats, numbers
// right-aligned (decimal fields also in their header), binary fields as "(BLOB)". An optional row filter
// hides the rows it rejects, in this grid only. It keeps no stored layout.

#include <QPointer>
#include <QTableView>
#include <memory>

class DataSet;
class DataSetFilter;
class DataSetModel;
class QSortFilterProxyModel;

class TDebugGrid : public QTableView {
    Q_OBJECT

public:
    TDebugGrid(const QString &Name, QWidget *parent = nullptr);
    ~TDebugGrid() override;

    DataSet *GetDataSet() const;
    // Shows Value (none: an empty grid); drops the filter and the clicked column.
    void SetDataSet(DataSet *Value);

    // Read-only: whole rows are selected; otherwise single cells.
    void SetReadOnly(bool Value);
    bool ReadOnly() const { return readOnly_; }

    // Shows only the rows Filter accepts (none: every row). The filter must have been made for the shown
    // data set.
    void SetFilter(std::unique_ptr<DataSetFilter> Filter);
    bool Filtered() const;

    // The field of the last column whose header or cell was clicked (-1 when none was).
    int ClickedColumn() const { return clickedColumn_; }
    // The data type name of a field of the shown data set ("ftString", ...).
    QString FieldTypeName(int Column) const;

    // Fits every column to its content once and leaves the widths to the user.
    void ApplyBestFit();
    // The columns share the grid's width and follow it.
    void SetColumnAutoWidth(bool Value);
    bool ColumnAutoWidth() const { return autoWidth_; }

    // Rows shown (after the filter).
    int VisibleRowCount() const;

Q_SIGNALS:
    // A column header was clicked (field index).
    void headerClicked(int Column);

private:
    // New columns get the width of their content (up to a limit).
    void FitColumns();

    DataSetModel *source_;
    QSortFilterProxyModel *proxy_;
    bool readOnly_ = true;
    bool autoWidth_ = false;
    int clickedColumn_ = -1;
};

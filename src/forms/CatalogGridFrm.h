#pragma once
// TFrmCatalogGrid: the catalog with its data grid. Adds to TFrmCatalog the grid built from the editor
// class's column definitions (captions, widths, kinds, hidden columns; the key column in front in debug
// mode), printing with a preview, export to an Excel 97-2003 workbook, fitting and restoring the columns,
// an optional filter check box and cell hints.

#include "forms/CatalogFrm.h"

#include <QHash>
#include <memory>

class QCheckBox;
class QTabBar;
class QTimer;
class TGridColumns;
class TGridPrinter;
class TNvkDBGrid;
class DataSetFilter;

class TFrmCatalogGrid : public TFrmCatalog {
    Q_OBJECT

public:
    TFrmCatalogGrid(Creation creation, QWidget *Owner, const TFrmItemClass *ItemClass, const QString &FixedFilter,
                    bool ShowSearch, NvkConnection *Connection);
    ~TFrmCatalogGrid() override;

    QTabBar *lvlCatalog() const { return lvlCatalog_; }
    TNvkDBGrid *cxgCatalog() const { return cxgCatalog_; }
    TGridColumns *Columns() const { return columns_; }
    QCheckBox *chkFiltro() const { return chkFiltro_; }
    QPushButton *btnImprimirCatalogo() const { return btnImprimirCatalogo_; }
    QAction *actImprimir() const { return actImprimir_; }
    QAction *actExportToExcel() const { return actExportToExcel_; }
    QAction *actAjustarColumnas() const { return actAjustarColumnas_; }
    QAction *actRestaurarColumnas() const { return actRestaurarColumnas_; }
    TGridPrinter *GridPrinter() const { return GridPrinter_; }
    QTimer *tmrHint() const { return tmrHint_; }
    bool HintShown() const { return hintShown_; }

    // Title and footers of the printed list.
    virtual void PreparePrint();
    // Writes the grid's visible columns and rows, with the captions in bold, to an .xls workbook.
    void ExportToExcel(const QString &FileName) const;
    // Fits every column to its content, then the columns to the grid's width.
    void BestFitColumns();

protected:
    void InitCatalogView(bool Flag) override;
    void SetupCatalog() override;
    void BeforeDelete() override;
    void AfterDelete() override;
    void FormShow() override;
    void FormKeyUp(QKeyEvent *Key) override;

private:
    struct ColumnDesign {
        bool offered = true;  // may be shown (definition visible, not a _HINT field)
    };

    void BuildColumns(const TColumnDefinitionArray &Defs);
    // Hides the columns that may not be shown and, in debug mode, shows the key column first.
    void EnforceColumns();
    void SetColumnSizing(bool Sizeable);
    // Scales the visible columns so that together they fill the grid's width.
    void FitColumnsToWidth();
    void ApplyFilter();
    void cxgCatalogCellDblClick(const QModelIndex &Index);
    void ShowColumnsMenu(const QPoint &Pos);
    void ShowCellHint(const QPoint &Pos);
    void HideHint();
    QString HintText(const QModelIndex &Index) const;
    void actExportToExcelExecute();

    QTabBar *lvlCatalog_;
    TNvkDBGrid *cxgCatalog_;
    TGridColumns *columns_;
    QCheckBox *chkFiltro_;
    QPushButton *btnImprimirCatalogo_;
    QAction *actImprimir_;
    QAction *actExportToExcel_;
    QAction *actAjustarColumnas_;
    QAction *actRestaurarColumnas_;
    TGridPrinter *GridPrinter_;
    QTimer *tmrHint_;
    std::unique_ptr<DataSetFilter> filter_;
    QHash<QString, ColumnDesign> design_;  // by upper-cased field name
    bool columnsBuilt_ = false;
    int focusedRow_ = -1;  // saved before a delete
    int hintRow_ = -1;     // the hovered record and column
    int hintColumn_ = -1;
    bool hintShown_ = false;
};

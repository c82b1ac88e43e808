#pragma once
// TGridColumns: the captions and the cell display of a data grid's columns, kept by field name so that
// they survive the data set being refreshed. The grid's own model names its columns after the fields; this
// model is laid over the grid's horizontal header to show the captions instead (the grid keeps storing its
// layout by field name), and the grid's cell delegate draws each cell by its column's kind: text,
// check box, colour, currency, date, time or date and time.

#include <QHash>
#include <QIdentityProxyModel>
#include <QPointer>

class TNvkDBGrid;

class TGridColumns : public QIdentityProxyModel {
    Q_OBJECT

public:
    enum Display { dsDefault, dsText, dsCheck, dsColor, dsCurrency, dsDate, dsTime, dsDateTime };

    // Lays itself over Grid's horizontal header and sets Grid's cell delegate; Grid owns it.
    explicit TGridColumns(TNvkDBGrid *Grid);

    TNvkDBGrid *Grid() const { return grid_; }

    void SetCaption(const QString &Field, const QString &Caption);
    void SetDisplay(const QString &Field, Display Kind);
    void Clear();

    // The caption of a column (its field name when none was set) and the way its cells are shown.
    QString Caption(int Column) const;
    Display DisplayOf(int Column) const;
    // The text a cell shows; empty for check box and colour cells.
    QString DisplayText(int Row, int Column) const;
    static QString DisplayText(const QVariant &Value, Display Kind);

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString FieldName(int Column) const;

    QPointer<TNvkDBGrid> grid_;
    QHash<QString, QString> captions_;  // by upper-cased field name
    QHash<QString, Display> displays_;
};

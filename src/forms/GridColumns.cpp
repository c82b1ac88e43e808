/*
 * Shows a grid's columns under readable captions and draws each cell according to a display kind.
 * Both settings are kept in hashes keyed by upper-cased field name, so a column is looked up by
 * asking the source model for its header text. The proxy is given to the horizontal header only,
 * while the grid itself keeps its own model. The delegate asks the proxy for the kind and the
 * formatted text, and other code can get the same text through DisplayText.
 */
#include "forms/GridColumns.h"

#include "forms/NvkDBGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws a cell by its column's display: a check box for 1/0, a colour swatch for an integer colour, the
// formatted text otherwise (currency to the right).
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TGridColumns *Columns) : QStyledItemDelegate(Columns), columns_(Columns) {}

    // Kinds shown as text go to the base class, which calls the initStyleOption below and so still
    // gets the formatted text and alignment.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TGridColumns::Display kind = columns_->DisplayOf(index.column());
        if (kind != TGridColumns::dsCheck && kind != TGridColumns::dsColor) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The style draws the empty cell first, so that selection, focus and background look the
        // same as in text cells.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        const QVariant value = index.data();
        // A null value leaves the cell blank, which differs from an unticked box or a black
        // swatch.
        if (value.isNull())
            return;
        if (kind == TGridColumns::dsCheck) {
            QStyleOptionButton check;
            // Only the value 1 ticks the box; 0 and other numbers leave it clear.
            check.state = QStyle::State_Enabled | (value.toInt() == 1 ? QStyle::State_On : QStyle::State_Off);
            const QSize size = style->subElementRect(QStyle::SE_CheckBoxIndicator, &check, option.widget).size();
            check.rect = QRect(option.rect.center() - QPoint(size.width() / 2, size.height() / 2), size);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, option.widget);
        } else {
            // An integer colour as the program stores it: red in the low byte.
            const uint bgr = value.toUInt();
            // For example 0xFF8000 gives red 0, green 128 and blue 255.
            const QColor colour(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
            const QRect swatch = option.rect.adjusted(3, 3, -3, -3);
            painter->fillRect(swatch, colour);
            painter->setPen(Qt::gray);
            // One pixel less on the right and bottom, because drawRect puts its outline that far
            // outside the rectangle's size.
            painter->drawRect(swatch.adjusted(0, 0, -1, -1));
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = TGridColumns::DisplayText(index.data(), columns_->DisplayOf(index.column()));
        if (columns_->DisplayOf(index.column()) == TGridColumns::dsCurrency)
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    TGridColumns *columns_;
};

}  // namespace

TGridColumns::TGridColumns(TNvkDBGrid *Grid) : QIdentityProxyModel(Grid), grid_(Grid)
{
    // The grid's own model must be set before this runs, as it becomes the source whose header
    // texts serve as field names.
    setSourceModel(Grid->model());
    Grid->horizontalHeader()->setModel(this);
    Grid->setItemDelegate(new CellDelegate(this));
}

QString TGridColumns::FieldName(int Column) const
{
    return sourceModel() ? sourceModel()->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
}

void TGridColumns::SetCaption(const QString &Field, const QString &Caption)
{
    // Upper-casing here and in the lookups makes field names match without regard to case.
    captions_.insert(Field.toUpper(), Caption);
    // The header repaints on this signal; with no columns the last section would be -1, so nothing
    // is sent.
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TGridColumns::SetDisplay(const QString &Field, Display Kind)
{
    displays_.insert(Field.toUpper(), Kind);
    if (columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TGridColumns::Clear()
{
    captions_.clear();
    displays_.clear();
}

QString TGridColumns::Caption(int Column) const
{
    const QString field = FieldName(Column);
    return captions_.value(field.toUpper(), field);
}

TGridColumns::Display TGridColumns::DisplayOf(int Column) const
{
    return displays_.value(FieldName(Column).toUpper(), dsDefault);
}

QString TGridColumns::DisplayText(int Row, int Column) const
{
    const Display kind = DisplayOf(Column);
    // These kinds have no text, so the cell's data is not read at all.
    if (kind == dsCheck || kind == dsColor)
        return QString();
    return DisplayText(index(Row, Column).data(), kind);
}

QString TGridColumns::DisplayText(const QVariant &Value, Display Kind)
{
    if (Value.isNull())
        return QString();
    switch (Kind) {
    case dsCurrency: {
        // Mexican currency with the program's fixed separators: $1,234.50
        const double amount = Value.toDouble();
        // The sign is dropped here and put back before the "$", so -5 becomes "-$5.00".
        const QString digits = QLocale::c().toString(qAbs(amount), 'f', 2);
        QString grouped;
        const qsizetype point = digits.indexOf(QLatin1Char('.'));
        for (qsizetype i = 0; i < point; ++i) {
            // A comma goes in where the digits left before the point are a multiple of three. In
            // "1234567.50" the point is at 7, so commas precede positions 1 and 4: "1,234,567".
            if (i > 0 && (point - i) % 3 == 0)
                grouped += QLatin1Char(',');
            grouped += digits[i];
        }
        return (amount < 0 ? QStringLiteral("-$") : QStringLiteral("$")) + grouped + digits.mid(point);
    }
    case dsDate: return Value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case dsTime: return Value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case dsDateTime: return Value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case dsCheck:
    case dsColor: return QString();
    // Reached by dsDefault and dsText: date values still get the program's format, and the rest
    // use the variant's own text.
    default:
        if (Value.metaType().id() == QMetaType::QDateTime)
            return Value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (Value.metaType().id() == QMetaType::QDate)
            return Value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        return Value.toString();
    }
}

QVariant TGridColumns::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return Caption(section);
        // Aligns the caption with the amounts below it; the printer also reads this role.
        if (role == Qt::TextAlignmentRole && DisplayOf(section) == dsCurrency)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

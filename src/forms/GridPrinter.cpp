/*
 * Prints a grid as a paged list, directly or through a modal preview. Print measures everything in
 * the printer's pixels, fits the visible columns to the page width, collects the visible rows,
 * works out the page count and only then draws, because the footer may state the total on the
 * first page. Captions, display kinds and cell texts come from TGridColumns, while order, widths
 * and hidden state come from the grid and its header. SetupPrinter has to run before Print, as
 * Preview does, so that the page layout has the margins Print assumes.
 */
#include "forms/GridPrinter.h"

#include "forms/GridColumns.h"
#include "forms/NvkDBGrid.h"

#include <QHeaderView>
#include <QLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <algorithm>

namespace {

constexpr double MarginMm = 12.7;
constexpr double HeaderFooterMm = 6.35;

struct PrintColumn {
    int logical;
    double width;  // in device pixels
};

// At 1200 dots per inch, 12.7 mm gives 12.7 * 1200 / 25.4 = 600 pixels.
double mm(const QPrinter &Printer, double Millimetres) { return Millimetres * Printer.resolution() / 25.4; }

}  // namespace

TGridPrinter::TGridPrinter(TGridColumns *Columns, QObject *owner) : QObject(owner), columns_(Columns) {}

void TGridPrinter::ClearFooters()
{
    for (QString &footer : footers_)
        footer.clear();
}

void TGridPrinter::SetupPrinter(QPrinter &Printer)
{
    Printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter));
}

// The placeholders are matched literally, so any other text in brackets is printed as it stands.
QString TGridPrinter::FooterText(const QString &Text, int Page, int Pages)
{
    QString text = Text;
    text.replace(QStringLiteral("[Page # of Pages #]"), QStringLiteral("%1 de %2").arg(Page).arg(Pages));
    text.replace(QStringLiteral("[Pages #]"), QString::number(Pages));
    text.replace(QStringLiteral("[Page #]"), QString::number(Page));
    return text;
}

void TGridPrinter::Print(QPrinter &Printer) const
{
    // columns_ is a guarded pointer and becomes null once the grid's columns are destroyed; then
    // nothing is printed.
    if (!columns_ || !columns_->Grid())
        return;
    TNvkDBGrid *grid = columns_->Grid();
    const QHeaderView *header = grid->horizontalHeader();

    QPainter painter;
    if (!painter.begin(&Printer))
        return;
    // The whole paper is the painter's; the margins are kept by hand, so that the footer can sit in the
    // bottom margin.
    const QRectF paper = Printer.paperRect(QPrinter::DevicePixel);
    const QRectF pageOnPaper = Printer.pageRect(QPrinter::DevicePixel);
    // The painter starts at the corner of the printable page, so it is moved back to make (0, 0)
    // the corner of the paper.
    painter.translate(-pageOnPaper.topLeft());
    const double margin = mm(Printer, MarginMm);
    const QRectF body = paper.adjusted(margin, margin, -margin, -margin);
    const double footerBaseline = paper.bottom() - mm(Printer, HeaderFooterMm);

    QFont font = grid->font();
    // A font sized in pixels reports a point size of -1, which also ends up as 8 here.
    font.setPointSizeF(qMax(font.pointSizeF(), 8.0));
    // No ligatures: the printed words stay searchable and copyable letter by letter.
    font.setStyleStrategy(QFont::PreferNoShaping);
    QFont bold = font;
    bold.setBold(true);
    QFont titleFont = bold;
    titleFont.setPointSizeF(font.pointSizeF() * 1.5);
    // Sizes in the printer's own units.
    const double titleHeight = reportTitle_.isEmpty() ? 0 : QFontMetricsF(titleFont, &Printer).height() * 1.8;
    painter.setFont(font);
    // The extra 40 percent leaves air above and below the text, which is centred vertically in the
    // row.
    const double rowHeight = painter.fontMetrics().height() * 1.4;
    const double padding = painter.fontMetrics().averageCharWidth() * 0.6;

    // Visible columns in screen order, their screen widths fitted to the page width.
    QList<PrintColumn> columns;
    double screenWidth = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        // The user may have dragged columns about, so the screen position is turned into the
        // model's column number, which the later lookups need.
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        // At least 1, so that a section of zero width still gets a share of the page.
        columns.append({logical, double(qMax(1, header->sectionSize(logical)))});
        screenWidth += columns.last().width;
    }
    // Columns of 100 and 300 screen pixels on a body 2000 wide become 500 and 1500. The same
    // factor enlarges narrow grids and shrinks wide ones.
    for (PrintColumn &column : columns)
        column.width = column.width * body.width() / qMax(1.0, screenWidth);

    QList<int> rows;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (!grid->isRowHidden(row))
            rows.append(row);
    }

    // One row is taken off for the captions, and the first page also loses the title. At least one
    // row per page keeps the page count finite and the division below valid.
    const int firstPageRows = qMax(1, int((body.height() - titleHeight) / rowHeight) - 1);
    const int pageRows = qMax(1, int(body.height() / rowHeight) - 1);
    // The rows left after the first page are divided rounding up. With 40 rows on the first page,
    // 42 on the others and 100 in all, 60 remain: (60 + 41) / 42 = 2, so 3 pages.
    const int pages =
        rows.size() <= firstPageRows ? 1 : 1 + int((rows.size() - firstPageRows + pageRows - 1) / pageRows);

    // Text too long for its column is cut with an ellipsis, so it cannot run into the next cell.
    const auto drawCell = [&](const QRectF &cell, const QString &text, Qt::Alignment align) {
        const QRectF inner = cell.adjusted(padding, 0, -padding, 0);
        painter.drawText(inner, int(align | Qt::AlignVCenter),
                         painter.fontMetrics().elidedText(text, Qt::ElideRight, int(inner.width())));
    };

    // Runs on across the pages, so each page starts at the row after the last one printed.
    int next = 0;
    for (int page = 1; page <= pages; ++page) {
        // The printer already begins on its first page; a call for page 1 would leave a blank
        // sheet.
        if (page > 1)
            Printer.newPage();
        double y = body.top();
        if (page == 1 && !reportTitle_.isEmpty()) {
            painter.setFont(titleFont);
            painter.drawText(QRectF(body.left(), y, body.width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                             reportTitle_);
            y += titleHeight;
        }
        // Column captions.
        painter.setFont(bold);
        double x = body.left();
        painter.fillRect(QRectF(body.left(), y, body.width(), rowHeight), QColor(230, 230, 230));
        for (const PrintColumn &column : std::as_const(columns)) {
            const QVariant align = columns_->headerData(column.logical, Qt::Horizontal, Qt::TextAlignmentRole);
            // Only the horizontal part is kept, since drawCell adds the vertical centring itself;
            // a column without alignment goes to the left.
            drawCell(QRectF(x, y, column.width, rowHeight), columns_->Caption(column.logical),
                     align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft);
            x += column.width;
        }
        y += rowHeight;
        painter.setPen(Qt::gray);
        painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
        painter.setPen(Qt::black);
        painter.setFont(font);

        const int count = page == 1 ? firstPageRows : pageRows;
        for (int i = 0; i < count && next < rows.size(); ++i, ++next) {
            const int row = rows[next];
            x = body.left();
            for (const PrintColumn &column : std::as_const(columns)) {
                const QRectF cell(x, y, column.width, rowHeight);
                const QVariant value = grid->model()->index(row, column.logical).data();
                // Repeats on paper the choices the grid's delegate makes on screen, with shapes
                // drawn by hand instead of by the widget style.
                switch (columns_->DisplayOf(column.logical)) {
                case TGridColumns::dsCheck: {
                    const double side = rowHeight * 0.5;
                    const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
                    painter.drawRect(box);
                    // A ticked box is drawn as a cross made of its two diagonals; null and other
                    // values leave it empty.
                    if (!value.isNull() && value.toInt() == 1) {
                        painter.drawLine(box.topLeft(), box.bottomRight());
                        painter.drawLine(box.topRight(), box.bottomLeft());
                    }
                    break;
                }
                case TGridColumns::dsColor:
                    if (!value.isNull()) {
                        const uint bgr = value.toUInt();
                        // The colour has red in the low byte, as on screen, and the inset keeps
                        // swatches of neighbouring rows apart.
                        painter.fillRect(cell.adjusted(padding, rowHeight * 0.2, -padding, -rowHeight * 0.2),
                                         QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
                    }
                    break;
                case TGridColumns::dsCurrency:
                    drawCell(cell, columns_->DisplayText(row, column.logical), Qt::AlignRight);
                    break;
                default: drawCell(cell, columns_->DisplayText(row, column.logical), Qt::AlignLeft);
                }
                x += column.width;
            }
            y += rowHeight;
        }

        // Footer in the bottom margin.
        const QRectF footer(body.left(), footerBaseline - rowHeight, body.width(), rowHeight);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignBottom, FooterText(footers_[fpLeft], page, pages));
        painter.drawText(footer, Qt::AlignHCenter | Qt::AlignBottom, FooterText(footers_[fpCenter], page, pages));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom, FooterText(footers_[fpRight], page, pages));
    }
    painter.end();
}

namespace {

// The preview opened too narrow for its toolbar on a small screen (1024 px): the print button hid behind "»".
// It opens as wide as its toolbar and most of the screen's height, within the screen; the toolbar's icons
// shrink when even the whole screen is too narrow for them.
void FitToolBar(QPrintPreviewDialog &Preview)
{
    auto *toolBar = Preview.findChild<QToolBar *>();
    const QScreen *screen = Preview.screen();
    if (!toolBar || !screen)
        return;
    const QRect area = screen->availableGeometry();
    constexpr int kFrame = 16;  // the window's border, which the window system adds
    const int margins = (Preview.layout() ? Preview.layout()->contentsMargins().left() * 2 : 0) + kFrame;
    // Must happen before the resize, which asks for the size hint again and so gets the width with
    // the smaller icons. Icons of 24 pixels become 16.
    if (toolBar->sizeHint().width() + margins > area.width())
        toolBar->setIconSize(toolBar->iconSize() * 2 / 3);
    Preview.resize(std::min(area.width() - kFrame, toolBar->sizeHint().width() + margins), area.height() * 4 / 5);
}

}  // namespace

void TGridPrinter::Preview(QWidget *Parent)
{
    QPrinter printer(QPrinter::HighResolution);
    SetupPrinter(printer);
    QPrintPreviewDialog preview(&printer, Parent);
    preview.setObjectName(QStringLiteral("GridPrinterPreview"));
    preview.setWindowTitle(reportTitle_);
    // The dialog asks for the pages when it opens and again when the user changes the paper or
    // orientation, so Print must be able to run repeatedly. Everything it changes is local to the
    // call.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { Print(*target); });
    FitToolBar(preview);
    preview.exec();
}

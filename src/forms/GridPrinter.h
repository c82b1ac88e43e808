#pragma once
// TGridPrinter: prints the visible rows and columns of a data grid as a list: the report title on the
// first page, the column captions at the top of every page, the rows, and a footer of three parts (left,
// centre, right) on every page. Letter paper, 12.7 mm margins, header and footer 6.35 mm from the edge;
// the columns keep their proportions on screen and are fitted to the page width.
//
// A footer text may hold "[Page #]" (the page number), "[Pages #]" (the page count) and
// "[Page # of Pages #]" ("N de M").

#include <QObject>
#include <QPointer>
#include <QString>

class QPrinter;
class TGridColumns;

class TGridPrinter : public QObject {
    Q_OBJECT

public:
    enum FooterPart { fpLeft, fpCenter, fpRight };

    explicit TGridPrinter(TGridColumns *Columns, QObject *owner = nullptr);

    QString ReportTitle() const { return reportTitle_; }
    void SetReportTitle(const QString &Value) { reportTitle_ = Value; }
    QString Footer(FooterPart Part) const { return footers_[Part]; }
    void SetFooter(FooterPart Part, const QString &Value) { footers_[Part] = Value; }
    void ClearFooters();

    // Paper, orientation and margins of the list.
    static void SetupPrinter(QPrinter &Printer);
    // Prints the list on Printer (set up first).
    void Print(QPrinter &Printer) const;
    // The print preview, modal; printing from it goes to the printer the user chooses.
    void Preview(QWidget *Parent);

    // A footer text with its page placeholders replaced.
    static QString FooterText(const QString &Text, int Page, int Pages);

private:
    QPointer<TGridColumns> columns_;
    QString reportTitle_;
    QString footers_[3];
};

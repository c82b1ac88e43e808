#pragma once
// TXlsWorkbook: writes a one-sheet Excel 97-2003 workbook (.xls): a BIFF8 workbook stream inside an OLE2
// compound file, with shared strings, numbers, dates and times, a bold style for headings and column
// widths. Enough for exported lists; spreadsheet programs open it as one of their own.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

class TXlsWorkbook {
public:
    // Cell styles: the number format and the font of a cell.
    enum CellStyle { csGeneral, csBold, csDate, csTime, csDateTime, csCurrency, csStyleCount };

    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;

    // The sheet's name; characters a sheet name may not hold are replaced and it is cut at 31 characters.
    explicit TXlsWorkbook(const QString &SheetName);

    // Rows and columns count from 0. A cell outside the sheet's limits raises EInOutError.
    void SetText(int Row, int Column, const QString &Text, CellStyle Style = csGeneral);
    void SetNumber(int Row, int Column, double Value, CellStyle Style = csGeneral);
    // A moment (date, time of day or both, by Style) as Excel's day count since 30/12/1899.
    void SetDateTime(int Row, int Column, const QDateTime &Value, CellStyle Style);
    // Width of a column in pixels of the default font (about 7 per character).
    void SetColumnWidth(int Column, int Pixels);

    QString SheetName() const { return sheetName_; }

    // The whole file.
    QByteArray Bytes() const;
    // Writes the file (replacing it only once it is complete); EInOutError when it cannot be written.
    void Save(const QString &FileName) const;

private:
    struct Cell {
        bool isText = false;
        int sst = 0;  // index into strings_ for text
        double number = 0;
        CellStyle style = csGeneral;
    };

    void Check(int Row, int Column) const;
    QByteArray WorkbookStream() const;
    QByteArray SheetStream() const;

    QString sheetName_;
    QMap<int, QMap<int, Cell>> rows_;  // row -> column -> cell
    QMap<int, int> widths_;            // column -> width in 1/256 of a character
    QList<QString> strings_;           // the shared string table, in order of first use
    QMap<QString, int> stringIndex_;
    int textCells_ = 0;  // text cells written (the table's total count)
};

// Wraps a BIFF8 workbook stream into an OLE2 compound file as its "Workbook" stream.
QByteArray CompoundFile(const QByteArray &WorkbookStream);

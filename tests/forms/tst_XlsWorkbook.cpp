// The Excel 97-2003 writer, read back by xlrd: texts (shared strings, also across record boundaries),
// numbers, dates and times with their formats, the bold style, column widths, sheet names and limits.

#include "XlsReader.h"
#include "forms/XlsWorkbook.h"
#include "platform/Errors.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

// Builds workbooks with TXlsWorkbook and checks them mostly by what an independent reader finds in
// the saved file. Nearly every test goes through writeAndRead, which saves to a fixed name in dir_
// and returns the reader's findings as JSON, so each call overwrites the file of the one before.
// Cell contents, styles and sheet names are driven by data tables, while string storage, file
// size, column widths and sheet limits have tests of their own. Only the limits test expects
// exceptions, which the setters must throw before anything is saved.
class TestXlsWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsReadBack_data();
    void cellsReadBack();
    void longAndManyStrings();
    void largeWorkbookUsesMoreFatSectors();
    void sheetNameIsCleaned_data();
    void sheetNameIsCleaned();
    void columnWidths();
    void cellsOutsideTheSheetAreRefused();

private:
    QJsonObject writeAndRead(const TXlsWorkbook &Workbook, const QStringList &Cells = {});
    // A member rather than a local, so the folder lasts for the whole run and is removed with the
    // test object.
    QTemporaryDir dir_;
};

// Returns an empty object when reading fails, after logging the reader's message. Callers that
// index into it then get empty arrays, so their comparisons fail instead of crashing. Cells names
// single cells as "row,column", counted from zero, whose values come back under "cells".
QJsonObject TestXlsWorkbook::writeAndRead(const TXlsWorkbook &Workbook, const QStringList &Cells)
{
    const QString file = dir_.filePath(QStringLiteral("libro.xls"));
    Workbook.Save(file);
    QString error;
    const QJsonObject result = ReadXls(file, &error, Cells);
    if (result.isEmpty())
        qWarning().noquote() << "xlrd:" << error;
    return result;
}

void TestXlsWorkbook::cellsReadBack_data()
{
    // Chooses the setter that cellsReadBack calls: "text", "number", or anything else for a date
    // and time.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("value");
    // The style travels as an int, so the enum needs no registration as a metatype, and is cast
    // back in the test.
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("expectedType");
    QTest::addColumn<QString>("expectedFormat");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("expected");  // the value as JSON text

    QTest::newRow("text") << "text" << QVariant(QStringLiteral("Estación")) << int(TXlsWorkbook::csGeneral) << "text"
                          << "General" << false << "\"Estación\"";
    QTest::newRow("quotes and accents") << "text" << QVariant(QStringLiteral("O'Brien \"Ñandú\" \\ ü"))
                                        << int(TXlsWorkbook::csGeneral) << "text"
                                        << "General" << false << "\"O'Brien \\\"Ñandú\\\" \\\\ ü\"";
    QTest::newRow("empty text") << "text" << QVariant(QString()) << int(TXlsWorkbook::csGeneral) << "text"
                                << "General" << false << "\"\"";
    QTest::newRow("bold heading") << "text" << QVariant(QStringLiteral("Ruta Grabex")) << int(TXlsWorkbook::csBold)
                                  << "text"
                                  << "General" << true << "\"Ruta Grabex\"";
    QTest::newRow("integer") << "number" << QVariant(42.0) << int(TXlsWorkbook::csGeneral) << "number"
                             << "General" << false << "42.0";
    QTest::newRow("negative fraction") << "number" << QVariant(-1234.5) << int(TXlsWorkbook::csGeneral) << "number"
                                       << "General" << false << "-1234.5";
    QTest::newRow("currency") << "number" << QVariant(1500.25) << int(TXlsWorkbook::csCurrency) << "number"
                              << "\"$\"#,##0.00" << false << "1500.25";
    // The date style drops the time of day: 10:03:25 goes in and zeros come back. The expected
    // list is year, month, day, hour, minute, second. Qt::UTC keeps the time zone of the machine
    // out of the result.
    QTest::newRow("date") << "moment" << QVariant(QDateTime(QDate(2024, 5, 15), QTime(10, 3, 25), Qt::UTC))
                          << int(TXlsWorkbook::csDate) << "date"
                          << "dd/mm/yyyy" << false << "[2024,5,15,0,0,0]";
    QTest::newRow("date and time") << "moment" << QVariant(QDateTime(QDate(2024, 5, 15), QTime(10, 3, 25), Qt::UTC))
                                   << int(TXlsWorkbook::csDateTime) << "date"
                                   << "dd/mm/yyyy hh:mm:ss" << false << "[2024,5,15,10,3,25]";
    // The time style drops the day instead, so the first three numbers are zero.
    QTest::newRow("time") << "moment" << QVariant(QDateTime(QDate(2024, 5, 15), QTime(23, 59, 58), Qt::UTC))
                          << int(TXlsWorkbook::csTime) << "date"
                          << "hh:mm:ss" << false << "[0,0,0,23,59,58]";
}

void TestXlsWorkbook::cellsReadBack()
{
    QFETCH(QString, kind);
    QFETCH(QVariant, value);
    QFETCH(int, style);
    QFETCH(QString, expectedType);
    QFETCH(QString, expectedFormat);
    QFETCH(bool, bold);
    QFETCH(QString, expected);

    TXlsWorkbook workbook(QStringLiteral("Hoja"));
    // A bold heading in another row puts a second style in the file, so a mix-up between cell
    // styles would show in the checks below.
    workbook.SetText(0, 0, QStringLiteral("Encabezado"), TXlsWorkbook::csBold);
    const auto cellStyle = TXlsWorkbook::CellStyle(style);
    if (kind == QLatin1String("text"))
        workbook.SetText(1, 2, value.toString(), cellStyle);
    else if (kind == QLatin1String("number"))
        workbook.SetNumber(1, 2, value.toDouble(), cellStyle);
    else
        workbook.SetDateTime(1, 2, value.toDateTime(), cellStyle);

    const QJsonObject book = writeAndRead(workbook);
    QVERIFY(!book.isEmpty());
    QCOMPARE(book[QStringLiteral("sheets")].toArray(), QJsonArray{QStringLiteral("Hoja")});
    const QJsonArray rows = book[QStringLiteral("rows")].toArray();
    QCOMPARE(rows.size(), 2);
    // Each cell is read back as an array: value, type, bold, number format.
    const QJsonArray cell = rows[1].toArray()[2].toArray();
    QCOMPARE(cell[1].toString(), expectedType);
    QCOMPARE(cell[2].toBool(), bold);
    QCOMPARE(cell[3].toString(), expectedFormat);
    // The expected text is wrapped in brackets because QJsonDocument parses a document with an
    // array or object at its root, not a bare string or number.
    const QJsonValue expectedValue = QJsonDocument::fromJson("[" + expected.toUtf8() + "]").array()[0];
    QCOMPARE(cell[0], expectedValue);
    // Cells never written read as empty.
    QCOMPARE(rows[1].toArray()[0].toArray()[1].toString(), QStringLiteral("empty"));
    QCOMPARE(rows[0].toArray()[0].toArray()[2].toBool(), true);
}

void TestXlsWorkbook::longAndManyStrings()
{
    // Enough distinct strings to fill several CONTINUE records, some of them longer than one record, so
    // that strings are cut at record boundaries; repeated strings share one entry.
    TXlsWorkbook workbook(QStringLiteral("Textos"));
    // 9003 characters exceed the 8224 data bytes that a BIFF8 record can hold, even at one byte
    // each, so this string has to be split. The ending "fin" shows that the tail arrives too.
    const QString longText = QStringLiteral("ñ").repeated(9000) + QStringLiteral("fin");
    const int rows = 3000;
    for (int row = 0; row < rows; ++row) {
        workbook.SetText(row, 0, QStringLiteral("Radio número %1").arg(row));
        // With the shared entry, the 6001 text cells need only 3002 different strings: 3000
        // numbered ones, this one and the long one.
        workbook.SetText(row, 1, QStringLiteral("repetido"));
        workbook.SetNumber(row, 2, row);
    }
    // Goes in the row after the loop's last one, hence rows + 1 rows when read back.
    workbook.SetText(rows, 0, longText);
    const QJsonObject book = writeAndRead(workbook);
    const QJsonArray read = book[QStringLiteral("rows")].toArray();
    QCOMPARE(read.size(), rows + 1);
    // Samples from the start, middle and end of the sheet; an error in cutting one string would
    // tend to shift those stored after it.
    for (const int row : {0, 1, 817, 1999, rows - 1}) {
        QCOMPARE(read[row].toArray()[0].toArray()[0].toString(), QStringLiteral("Radio número %1").arg(row));
        QCOMPARE(read[row].toArray()[1].toArray()[0].toString(), QStringLiteral("repetido"));
        QCOMPARE(read[row].toArray()[2].toArray()[0].toDouble(), double(row));
    }
    QCOMPARE(read[rows].toArray()[0].toArray()[0].toString(), longText);
}

void TestXlsWorkbook::largeWorkbookUsesMoreFatSectors()
{
    // Past 109 FAT sectors (about 7 MB) the compound file needs DIFAT sectors of its own.
    TXlsWorkbook workbook(QStringLiteral("Grande"));
    const QString filler = QStringLiteral("x").repeated(60);
    const int rows = 60000;
    for (int row = 0; row < rows; ++row) {
        // The row number makes every string different; otherwise they would share one entry and
        // the file would stay small.
        workbook.SetText(row, 0, filler + QString::number(row));
        workbook.SetNumber(row, 1, row * 0.5);
    }
    const QByteArray bytes = workbook.Bytes();
    // The header has room for 109 FAT sectors, each with 128 entries for sectors of 512 bytes,
    // which covers 109 * 128 * 512 = 7,143,424 bytes. Without this check a smaller file would pass
    // the test and never reach the DIFAT sectors.
    QVERIFY2(bytes.size() > 109 * 128 * 512, "the file must be larger than the header's FAT sectors cover");
    const QJsonObject book = writeAndRead(workbook);
    const QJsonArray read = book[QStringLiteral("rows")].toArray();
    QCOMPARE(read.size(), rows);
    QCOMPARE(read[rows - 1].toArray()[0].toArray()[0].toString(), filler + QString::number(rows - 1));
    // Halves are exact in binary, so the last value, 29999.5, comes back without rounding.
    QCOMPARE(read[rows - 1].toArray()[1].toArray()[0].toDouble(), (rows - 1) * 0.5);
}

void TestXlsWorkbook::sheetNameIsCleaned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Estaciones"
                           << "Estaciones";
    // Each forbidden character becomes one underscore, so the length is kept: the four characters
    // after the 1 give the four underscores at the end.
    QTest::newRow("forbidden characters") << "A/B\\C[1]:*?"
                                          << "A_B_C_1____";
    // Excel allows at most 31 characters in a sheet name, so 40 are cut to 31.
    QTest::newRow("too long") << QString(40, QLatin1Char('n')) << QString(31, QLatin1Char('n'));
    QTest::newRow("empty") << ""
                           << "Hoja1";
}

void TestXlsWorkbook::sheetNameIsCleaned()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    TXlsWorkbook workbook(name);
    // The name is already cleaned once the constructor returns; the comparison below checks that
    // the same name reaches the file.
    QCOMPARE(workbook.SheetName(), expected);
    workbook.SetText(0, 0, QStringLiteral("x"));
    QCOMPARE(writeAndRead(workbook)[QStringLiteral("sheets")].toArray(), QJsonArray{expected});
}

void TestXlsWorkbook::columnWidths()
{
    TXlsWorkbook workbook(QStringLiteral("Anchos"));
    workbook.SetText(0, 0, QStringLiteral("a"));
    workbook.SetText(0, 1, QStringLiteral("b"));
    workbook.SetColumnWidth(1, 140);  // 20 characters of about 7 pixels
    const QJsonArray widths = writeAndRead(workbook)[QStringLiteral("widths")].toArray();
    // A column without a set width is reported as null. A missing array entry would be undefined,
    // which does not equal QJsonValue().
    QCOMPARE(widths[0], QJsonValue());
    // Widths are stored in 1/256 of a character: 140 / 7 = 20 characters, stored as 5120.
    QCOMPARE(widths[1].toInt(), 20 * 256);
}

void TestXlsWorkbook::cellsOutsideTheSheetAreRefused()
{
    TXlsWorkbook workbook(QStringLiteral("Limites"));
    // Rows and columns count from zero, so MaxRows and MaxColumns are the first indexes refused.
    QVERIFY_THROWS_EXCEPTION(EInOutError, workbook.SetText(TXlsWorkbook::MaxRows, 0, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(EInOutError, workbook.SetNumber(0, TXlsWorkbook::MaxColumns, 1));
    QVERIFY_THROWS_EXCEPTION(EInOutError, workbook.SetNumber(-1, 0, 1));
    // The last valid cell, row 65535 and column 255, must still be accepted, and after the refused
    // calls.
    workbook.SetNumber(TXlsWorkbook::MaxRows - 1, TXlsWorkbook::MaxColumns - 1, 7);
    // Asks for that one cell by position, in a sheet that spans 65536 * 256 = 16,777,216 cells.
    const QJsonObject book = writeAndRead(workbook, {QStringLiteral("65535,255")});
    QCOMPARE(book[QStringLiteral("nrows")].toInt(), TXlsWorkbook::MaxRows);
    QCOMPARE(book[QStringLiteral("ncols")].toInt(), TXlsWorkbook::MaxColumns);
    QCOMPARE(book[QStringLiteral("cells")].toArray()[0].toArray()[0].toDouble(), 7.0);
}

QTEST_GUILESS_MAIN(TestXlsWorkbook)
#include "tst_XlsWorkbook.moc"

// The in-memory table and the grid model over data sets.

#include "db/DataSetModel.h"
#include "db/MemTable.h"
#include "platform/Errors.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Leaves the table closed, because fields can only be added before open(); callers open it
// themselves. The order fixes the indexes the tests use: ID is 0, Titulo is 1, Fecha is 2. The
// size 5 on Titulo is deliberately small, so that ordinary words show the cut.
void defineReportFields(MemTable &table)
{
    table.addField(QStringLiteral("ID"), DataSet::ftInteger);
    table.addField(QStringLiteral("Titulo"), DataSet::ftString, 5);
    table.addField(QStringLiteral("Fecha"), DataSet::ftDateTime);
}

// Needs an open table. After post() the table is back in browse state with the new row as the
// current one, so a caller can read or delete it directly. An empty titulo is stored as empty
// text, not as null.
void appendRow(MemTable &table, int id, const QString &titulo, const QDateTime &fecha)
{
    table.append();
    table.setValue(QStringLiteral("ID"), id);
    table.setValue(QStringLiteral("Titulo"), titulo);
    table.setValue(QStringLiteral("Fecha"), fecha);
    table.post();
}

// The moment is in UTC because date-time fields give their values back in UTC. The hour has to be
// 0 to 23, since QTime is invalid beyond that.
QDateTime at(int hour) { return QDateTime(QDate(2024, 3, 15), QTime(hour, 0), Qt::UTC); }

}  // namespace

// Each slot builds its own local MemTable, so no rows pass from one test to another and the order
// of the slots does not matter. The tests of views attach a DataSetModel and count its signals
// with QSignalSpy, which records only what is emitted after the spy is created.
class TestMemTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesAreTypedAndTextIsCut();
    void fieldNamesIgnoreCase();
    void editAndCancel();
    void cancelDropsAppendedRow();
    void deleteAndNavigate();
    void closingDiscardsRows();
    void fieldsChangeOnlyWhileClosed();
    void conversionFailureRaises();
    void sortByTwoFields();
    void suspendedUpdatesResetViewsOnce();
    void modelFollowsSingleChanges();
    void valuesComeBackInTheirType_data();
    void valuesComeBackInTheirType();
    void textsEditedManyTimesKeepTheirValues();
    void beginsWithAsTheTextDoes();
    void fetchedValuesConvertOrLeaveNoRow();
    void rowsMoveBetweenTables();
};

// Values are converted when set, according to the field and not to the variant given: the text
// "42" comes back as an int. "Canción larga" is cut to the field's five characters, "Canci".
void TestMemTable::valuesAreTypedAndTextIsCut()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    table.append();
    table.setValue(QStringLiteral("ID"), QStringLiteral("42"));
    table.setValue(QStringLiteral("Titulo"), QStringLiteral("Canción larga"));
    // An invalid QVariant is the way to store a null.
    table.setValue(QStringLiteral("Fecha"), QVariant());
    table.post();
    QCOMPARE(table.value(QStringLiteral("ID")).metaType(), QMetaType::fromType<int>());
    QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 42);
    QCOMPARE(table.value(QStringLiteral("Titulo")).toString(), QStringLiteral("Canci"));
    QVERIFY(table.value(QStringLiteral("Fecha")).isNull());
    QCOMPARE(table.fieldSize(1), 5);
    // An integer field reports size 0; of the fields checked here, only the text one has a length.
    QCOMPARE(table.fieldSize(0), 0);
}

void TestMemTable::fieldNamesIgnoreCase()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    appendRow(table, 7, QStringLiteral("abc"), at(10));
    QCOMPARE(table.findField(QStringLiteral("fecha")), 2);
    QCOMPARE(table.value(QStringLiteral("TITULO")).toString(), QStringLiteral("abc"));
    // findField answers -1 for an unknown name, while value() raises for the same name.
    QCOMPARE(table.findField(QStringLiteral("Nada")), -1);
    try {
        table.value(QStringLiteral("Nada"));
        QFAIL("an unknown field was read");
    } catch (const EDatabaseError &error) {
        // The message repeats the name as the caller wrote it.
        QCOMPARE(error.message(), QStringLiteral("Field 'Nada' not found"));
    }
}

void TestMemTable::editAndCancel()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    appendRow(table, 1, QStringLiteral("uno"), at(1));
    QCOMPARE(table.state(), DataSet::dsBrowse);
    // Writing needs edit() or append() first; in browse state setValue raises and changes nothing.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.setValue(0, 5));
    table.edit();
    QCOMPARE(table.state(), DataSet::dsEdit);
    table.setValue(QStringLiteral("Titulo"), QStringLiteral("otro"));
    table.cancel();
    // cancel() brings back the values the row had when edit() was called, here "uno" and not
    // "otro".
    QCOMPARE(table.value(QStringLiteral("Titulo")).toString(), QStringLiteral("uno"));
    table.edit();
    table.setValue(QStringLiteral("Titulo"), QStringLiteral("dos"));
    table.post();
    QCOMPARE(table.value(QStringLiteral("Titulo")).toString(), QStringLiteral("dos"));
}

void TestMemTable::cancelDropsAppendedRow()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    appendRow(table, 1, QStringLiteral("uno"), at(1));
    table.append();
    // append() adds its row at once, so it counts before post(). cancel() then has to remove the
    // whole row, not only its values, and return to the row before it.
    QCOMPARE(table.recordCount(), 2);
    table.cancel();
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(table.recNo(), 0);
    QCOMPARE(table.state(), DataSet::dsBrowse);
}

// Follows the current row through an empty table, a walk past the end and deletions down to
// nothing.
void TestMemTable::deleteAndNavigate()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    // An empty table is at both ends at once and has no current row, which recNo() shows as -1.
    QVERIFY(table.eof() && table.bof());
    QCOMPARE(table.recNo(), -1);
    for (int i = 0; i < 3; ++i)
        appendRow(table, i, QString::number(i), at(i));
    table.first();
    QVERIFY(table.bof() && !table.eof());
    table.next();
    table.next();
    // Standing on the last row is not yet eof. Only the third next(), which finds no further row,
    // sets it, and the current row stays at 2. Loops of the form "until eof" depend on this to
    // visit the last row.
    QVERIFY(!table.eof());
    table.next();
    QVERIFY(table.eof());
    QCOMPARE(table.recNo(), 2);
    table.setRecNo(1);
    // Deleting the middle row of 0, 1, 2 makes the row that moves up current, so ID 2 is read
    // next. Deleting that one, now the last, steps back to ID 0.
    table.deleteRecord();
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 2);
    table.deleteRecord();
    QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 0);
    table.deleteRecord();
    QCOMPARE(table.recordCount(), 0);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.deleteRecord());
}

// close() drops the rows but keeps the field definitions, so the table can be opened again with
// its three fields. clear() drops the rows as well but leaves the table open.
void TestMemTable::closingDiscardsRows()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    appendRow(table, 1, QStringLiteral("uno"), at(1));
    table.close();
    QVERIFY(!table.isActive());
    table.open();
    QCOMPARE(table.recordCount(), 0);
    QCOMPARE(table.fieldCount(), 3);
    appendRow(table, 2, QStringLiteral("dos"), at(2));
    table.clear();
    QVERIFY(table.isActive());
    QCOMPARE(table.recordCount(), 0);
}

void TestMemTable::fieldsChangeOnlyWhileClosed()
{
    MemTable table;
    defineReportFields(table);
    // "id" collides with the existing "ID", because names are compared without regard to case. The
    // refusal comes even though the table is closed.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.addField(QStringLiteral("id"), DataSet::ftInteger));
    table.open();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.addField(QStringLiteral("Otro"), DataSet::ftInteger));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.clearFields());
    table.close();
    table.clearFields();
    QCOMPARE(table.fieldCount(), 0);
}

void TestMemTable::conversionFailureRaises()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    table.append();
    // The conversion happens in setValue, so the error is raised there and not later in post().
    QVERIFY_THROWS_EXCEPTION(EConvertError, table.setValue(QStringLiteral("ID"), QStringLiteral("doce")));
}

// Field names are separated by semicolons, the first being the main key. The rows are entered as 3
// at 12:00, 2 at 10:00, 1 at 12:00 and 9 without a date. Null comes first, then 10:00, and the tie
// at 12:00 is settled by ID, which gives 9, 2, 1, 3.
void TestMemTable::sortByTwoFields()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    appendRow(table, 3, QStringLiteral("c"), at(12));
    appendRow(table, 2, QStringLiteral("b"), at(10));
    appendRow(table, 1, QStringLiteral("a"), at(12));
    table.append();
    table.setValue(QStringLiteral("ID"), 9);
    table.post();  // Fecha stays null and sorts first
    table.sortBy(QStringLiteral("Fecha;ID"));
    QList<int> ids;
    for (table.first(); !table.eof(); table.next())
        ids.append(table.value(QStringLiteral("ID")).toInt());
    QCOMPARE(ids, (QList<int>{9, 2, 1, 3}));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.sortBy(QStringLiteral("Nada")));
}

// beginUpdate and endUpdate nest. While any level is open the model receives no row signals; the
// outermost endUpdate makes it reset once, and by then it has to show the 50 rows added meanwhile.
void TestMemTable::suspendedUpdatesResetViewsOnce()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    DataSetModel model(&table);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    table.beginUpdate();
    table.beginUpdate();
    for (int i = 0; i < 50; ++i)
        appendRow(table, i, QString::number(i), at(1));
    table.endUpdate();
    // The inner endUpdate leaves one level open, so views must still be silent.
    QCOMPARE(resets.count(), 0);
    table.endUpdate();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(model.rowCount(), 50);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Titulo"));
    QCOMPARE(model.data(model.index(49, 0)).toInt(), 49);
}

// Without suspended updates each change reaches the model by its own signal, so a view can keep
// its selection and position.
void TestMemTable::modelFollowsSingleChanges()
{
    MemTable table;
    defineReportFields(table);
    DataSetModel model(&table);
    // A closed table already shows its columns but has no rows.
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 3);
    table.open();
    // The spies are created after open(), so the counts cover only the row changes that follow.
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    appendRow(table, 1, QStringLiteral("uno"), at(1));
    QCOMPARE(inserts.count(), 1);
    // Three setValue calls and the post() bring one dataChanged between them, not one for each
    // field.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("uno"));
    table.deleteRecord();
    QCOMPARE(removals.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    table.close();
    QCOMPARE(model.rowCount(), 0);
    {
        // The inner block destroys the table while the model still points to it. The model has to
        // let go of it by itself and then report no columns instead of reading a dead object.
        MemTable other;
        other.addField(QStringLiteral("X"), DataSet::ftInteger);
        model.setDataSet(&other);
        QCOMPARE(model.columnCount(), 1);
    }
    QCOMPARE(model.columnCount(), 0);
}

// Each row gives a field type, the value to store and the value to read back. The two differ where
// storing converts: an unsigned 9000000000 comes back signed, and 2 in a boolean field comes back
// as true.
void TestMemTable::valuesComeBackInTheirType_data()
{
    QTest::addColumn<DataSet::FieldType>("type");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");
    const QDateTime wall(QDate(2024, 3, 15), QTime(13, 45, 7, 250), Qt::UTC);
    QTest::newRow("integer") << DataSet::ftInteger << QVariant(-7) << QVariant(-7);
    QTest::newRow("large integer") << DataSet::ftLargeint << QVariant(qulonglong(9000000000ULL))
                                   << QVariant(qlonglong(9000000000LL));
    QTest::newRow("boolean") << DataSet::ftBoolean << QVariant(2) << QVariant(true);
    QTest::newRow("real") << DataSet::ftFloat << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("date") << DataSet::ftDate << QVariant(QDate(1899, 12, 30)) << QVariant(QDate(1899, 12, 30));
    QTest::newRow("time") << DataSet::ftTime << QVariant(QTime(0, 0, 30, 400)) << QVariant(QTime(0, 0, 30, 400));
    // Midnight is zero milliseconds into the day, and still must not be mistaken for a missing
    // value.
    QTest::newRow("midnight") << DataSet::ftTime << QVariant(QTime(0, 0)) << QVariant(QTime(0, 0));
    QTest::newRow("date-time") << DataSet::ftDateTime << QVariant(wall) << QVariant(wall);
    // 13:45:07.250 at an offset of 3600 seconds is 12:45:07.250 in UTC. The field keeps the digits
    // on the clock, so 13:45:07.250 UTC is expected and a conversion would be an hour off.
    QTest::newRow("date-time in another zone keeps its wall clock")
        << DataSet::ftDateTime << QVariant(QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, 3600))
        << QVariant(wall);
    // An invalid date-time is a value of its own: it comes back as an invalid QDateTime, not as
    // the null of the "null" row.
    QTest::newRow("invalid date-time") << DataSet::ftDateTime << QVariant(QDateTime()) << QVariant(QDateTime());
    QTest::newRow("text") << DataSet::ftWideMemo << QVariant(QStringLiteral("Canción ☃ 𝄞"))
                          << QVariant(QStringLiteral("Canción ☃ 𝄞"));
    QTest::newRow("empty text is not null") << DataSet::ftString << QVariant(QString()) << QVariant(QString());
    // The length is given explicitly because the first byte is zero and would otherwise end the
    // array.
    QTest::newRow("bytes") << DataSet::ftBlob << QVariant(QByteArray("\0\xff", 2)) << QVariant(QByteArray("\0\xff", 2));
    QTest::newRow("null") << DataSet::ftInteger << QVariant() << QVariant();
    QTest::newRow("any value of an unknown field")
        << DataSet::ftUnknown << QVariant(QPoint(1, 2)) << QVariant(QPoint(1, 2));
}

void TestMemTable::valuesComeBackInTheirType()
{
    QFETCH(DataSet::FieldType, type);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);
    MemTable table;
    table.addField(QStringLiteral("Campo"), type);
    table.open();
    table.append();
    table.setValue(0, stored);
    table.post();
    const QVariant value = table.value(0, 0);
    QCOMPARE(value.isNull(), expected.isNull());
    // The types are compared separately because QVariant equality converts between number types: a
    // signed and an unsigned 9000000000 would count as equal.
    QCOMPARE(value.metaType(), expected.metaType());
    QCOMPARE(value, expected);
    // Two QDateTime values are equal when they name the same moment, whatever their time
    // specification, so UTC has to be checked on its own.
    if (type == DataSet::ftDateTime && value.toDateTime().isValid())
        QCOMPARE(value.toDateTime().timeSpec(), Qt::UTC);
}

// The search reads the stored text without building a value: every answer is the one the value's own
// text gives, for text and numbers, ASCII or not, in any case, with nulls and prefixes longer than the text.
void TestMemTable::beginsWithAsTheTextDoes()
{
    // The Kelvin sign U+212A folds to a plain "k", so comparing case only among ASCII letters
    // would go wrong here. The last two entries tell empty text from null.
    const QList<QVariant> texts{QStringLiteral("Óptica Visión Clara"),
                                QStringLiteral("Coca Cola"),
                                QStringLiteral("CM-0513"),
                                QStringLiteral("straße"),
                                QStringLiteral("Canción ☃ 𝄞"),
                                QStringLiteral("\u212Aelvin"),
                                QString(),
                                QVariant()};
    // "STRASSE" and "STRAẞ" probe how ß is folded, and "CM-0513 y más" runs past the end of the
    // text it begins like.
    const QStringList prefixes{QStringLiteral("óp"),
                               QStringLiteral("ÓPTICA V"),
                               QStringLiteral("op"),
                               QStringLiteral("coca c"),
                               QStringLiteral("cm-05"),
                               QStringLiteral("CM-0513 y más"),
                               QStringLiteral("STRASSE"),
                               QStringLiteral("STRAẞ"),
                               QStringLiteral("canción ☃ 𝄞"),
                               QStringLiteral("k"),
                               QStringLiteral("\u212A"),
                               QStringLiteral("12"),
                               QString()};
    MemTable table;
    table.addField(QStringLiteral("Texto"), DataSet::ftString, 40);
    table.addField(QStringLiteral("Numero"), DataSet::ftInteger);
    table.open();
    for (const QVariant &text : texts) {
        table.append();
        table.setValue(0, text);
        // Gives the integer column varied numbers: "Coca Cola" has 9 characters and stores 54. The
        // row without text gets a null number too.
        table.setValue(1, text.isNull() ? QVariant() : QVariant(int(text.toString().size()) * 6));
        table.post();
    }
    for (int row = 0; row < table.recordCount(); ++row) {
        for (int column = 0; column < 2; ++column) {
            // A null reads as an empty string here, so beginsWith has to accept the empty prefix
            // on a null field.
            const QString value = table.value(row, column).toString();
            for (const QString &prefix : prefixes)
                QVERIFY2(table.beginsWith(row, column, prefix) == value.startsWith(prefix, Qt::CaseInsensitive),
                         qPrintable(value + QStringLiteral(" / ") + prefix));
        }
    }
    // A row past the end answers false even for the empty prefix, and does not raise.
    QVERIFY(!table.beginsWith(table.recordCount(), 0, QString()));
}

void TestMemTable::textsEditedManyTimesKeepTheirValues()
{
    // Every edit leaves the old text behind; far more than a megabyte of it is compacted away meanwhile.
    MemTable table;
    table.addField(QStringLiteral("ID"), DataSet::ftInteger);
    table.addField(QStringLiteral("Nota"), DataSet::ftMemo);
    table.open();
    // Row 2 in round 7 is 5000 times "c" followed by "7", so a text mixed up with another row or
    // an older round is noticed. 300 rounds write 1.5 million characters.
    const auto text = [](int row, int round) { return QString(5000, QChar(u'a' + row)) + QString::number(round); };
    for (int row = 0; row < 5; ++row) {
        table.append();
        table.setValue(0, row);
        table.setValue(1, text(row, 0));
        table.post();
    }
    for (int round = 1; round <= 300; ++round) {
        table.setRecNo(round % 5);
        table.edit();
        table.setValue(1, text(round % 5, round));
        table.post();
    }
    table.setRecNo(2);
    table.edit();
    // Two changes within one edit, the second to null: cancel() has to go back to the text from
    // before edit(), not to the one set in between.
    table.setValue(1, QStringLiteral("descartado"));
    table.setValue(1, QVariant());
    table.cancel();
    // Row r was last written in the highest round up to 300 whose remainder by 5 is r. For row 2,
    // (300 - 2) % 5 is 3, so the round is 297; for row 0 it is 300.
    for (int row = 0; row < 5; ++row)
        QCOMPARE(table.value(row, 1).toString(), text(row, 300 - (300 - row) % 5));
    // Row 2 is still current after cancel(). Once it is deleted, row 3 moves into its place, and
    // its last round was 298.
    table.deleteRecord();
    QCOMPARE(table.value(2, 1).toString(), text(3, 298));
}

void TestMemTable::fetchedValuesConvertOrLeaveNoRow()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    const QByteArray id = "12";
    const QByteArray titulo = "Canción larga";
    QList<FetchedValue> row(3);
    // The entry holds a pointer into the byte array and not the array itself, so id and titulo
    // must outlive the appendFetched calls.
    row[0] = {FetchedValue::Text, 0, 0, id.constData(), id.size()};
    row[1] = {FetchedValue::Text, 0, 0, titulo.constData(), titulo.size()};
    row[2] = {FetchedValue::DateTime, at(10).toMSecsSinceEpoch()};
    // The list pairs fields with fetched values by position. Text is converted to the field's type
    // on the way in, so "12" becomes the integer 12 and the title is cut to "Canci".
    table.appendFetched(row.constData(), {0, 1, 2});
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(table.value(0, 0), QVariant(12));
    QCOMPARE(table.value(0, 1), QVariant(QStringLiteral("Canci")));
    QCOMPARE(table.value(0, 2), QVariant(at(10)));
    // A -1 in the list means that no value was fetched, and the field stays null.
    table.appendFetched(row.constData(), {-1, -1, 2});
    QVERIFY(table.value(1, 0).isNull());
    QCOMPARE(table.value(1, 2), QVariant(at(10)));

    const QByteArray doce = "doce";
    row[0] = {FetchedValue::Text, 0, 0, doce.constData(), doce.size()};
    // "doce" is no number. The row begun for it has to be taken back, so the count stays at 2.
    QVERIFY_THROWS_EXCEPTION(EConvertError, table.appendFetched(row.constData(), {0, 1, 2}));
    QCOMPARE(table.recordCount(), 2);
}

// appendRowsOf moves rows instead of copying them: the source ends up empty, and the rows land
// after the existing ones in their old order. A model on the receiving table has to show them.
void TestMemTable::rowsMoveBetweenTables()
{
    MemTable shown;
    defineReportFields(shown);
    shown.open();
    appendRow(shown, 1, QStringLiteral("uno"), at(10));
    DataSetModel model(&shown);
    MemTable loaded;
    defineReportFields(loaded);
    loaded.open();
    appendRow(loaded, 2, QStringLiteral("dos"), at(11));
    // The empty title has to arrive as empty text and not turn into null.
    appendRow(loaded, 3, QString(), at(12));
    shown.appendRowsOf(loaded);
    QCOMPARE(loaded.recordCount(), 0);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(shown.value(1, 1).toString(), QStringLiteral("dos"));
    QCOMPARE(shown.value(2, 2), QVariant(at(12)));
    QVERIFY(!shown.value(2, 1).isNull());

    MemTable other;
    other.addField(QStringLiteral("ID"), DataSet::ftInteger);
    other.open();
    // A table with other fields is refused, since its rows would not fit.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, shown.appendRowsOf(other));
}

// Only a QCoreApplication is created, so these tests run without a display. The moc include that
// follows is needed because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_MemTable.moc"

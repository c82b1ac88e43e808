// The client-side filter of the catalogs: comparisons, text prefixes, nulls, AND/OR/NOT, brackets and
// syntax errors, evaluated over an in-memory table.

#include "db/MemTable.h"
#include "forms/RecordFilter.h"
#include "platform/Errors.h"

#include <QtTest>

// Runs TRecordFilter over a three-row table that initTestCase fills once and that the tests then
// only read. For each row of matches_data, matches builds a filter, tries it on every record and
// compares the IDs that pass. The other two tests pin down when errors appear. Bad syntax must
// throw from the constructor, before a table is involved, while an unknown field name must throw
// only from Matches.
class TestRecordFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void matches_data();
    void matches();
    void invalidFilters_data();
    void invalidFilters();
    void unknownFieldIsAnError();

private:
    MemTable table_;
};

void TestRecordFilter::initTestCase()
{
    // The order of the fields matters: the loop below fills them by index, and matches reads the
    // ID as column 0.
    table_.addField(QStringLiteral("ID"), DataSet::ftInteger);
    table_.addField(QStringLiteral("Nombre"), DataSet::ftString, 50);
    table_.addField(QStringLiteral("Mi Campo"), DataSet::ftString, 50);
    table_.addField(QStringLiteral("Monto"), DataSet::ftFloat);
    table_.open();
    // An invalid QVariant stands for null, so record 2 has no Monto and record 3 has no Mi Campo.
    const QList<QVariantList> rows{{1, QStringLiteral("Radio Uno"), QStringLiteral("a"), 10.5},
                                   {2, QStringLiteral("Radio Dos"), QStringLiteral("b"), QVariant()},
                                   {3, QStringLiteral("O'Brien"), QVariant(), 300.0}};
    for (const QVariantList &row : rows) {
        table_.append();
        for (int c = 0; c < row.size(); ++c)
            table_.setValue(c, row[c]);
        table_.post();
    }
}

void TestRecordFilter::matches_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("rows");  // the IDs that match, joined by ","

    QTest::newRow("number equal") << "ID = 2" << "2";
    QTest::newRow("number not equal") << "ID <> 2" << "1,3";
    QTest::newRow("not equal with !=") << "ID != 2" << "1,3";
    QTest::newRow("less or equal") << "ID <= 2" << "1,2";
    QTest::newRow("greater") << "Monto > 10" << "1,3";
    QTest::newRow("decimal literal") << "Monto >= 10.5" << "1,3";
    QTest::newRow("text equal") << "Nombre = 'Radio Uno'" << "1";
    QTest::newRow("text is case-sensitive") << "Nombre = 'radio uno'" << "";
    QTest::newRow("doubled quote") << "Nombre = 'O''Brien'" << "3";
    QTest::newRow("prefix") << "Nombre = 'Radio*'" << "1,2";
    QTest::newRow("not a prefix") << "Nombre <> 'Radio*'" << "3";
    // O sorts before P and R after it, so only O'Brien passes.
    QTest::newRow("text order") << "Nombre < 'P'" << "3";
    QTest::newRow("is null") << "Monto IS NULL" << "2";
    QTest::newRow("is not null") << "Monto is not null" << "1,3";
    // 10.5 and 300 differ from 1 and pass; the null of record 2 satisfies neither = nor <>.
    QTest::newRow("null never compares") << "Monto <> 1" << "1,3";
    QTest::newRow("bracketed field name") << "[Mi Campo] = 'b'" << "2";
    QTest::newRow("and") << "ID > 1 AND Nombre = 'Radio*'" << "2";
    QTest::newRow("or") << "ID = 1 or ID = 3" << "1,3";
    QTest::newRow("and binds tighter than or") << "ID = 1 OR ID = 2 AND Monto > 0" << "1";
    QTest::newRow("parentheses") << "(ID = 1 OR ID = 2) AND Monto > 0" << "1";
    QTest::newRow("not") << "NOT (ID = 1)" << "2,3";
    // 1 < 10.5 and 3 < 300 hold; record 2 drops out because its Monto is null.
    QTest::newRow("field against field") << "ID < Monto" << "1,3";
}

void TestRecordFilter::matches()
{
    QFETCH(QString, filter);
    QFETCH(QString, rows);
    const TRecordFilter recordFilter(filter);
    QStringList matching;
    // Records are visited in table order, so the expected IDs must be listed in that order. With
    // no match the joined text is empty, which is what the case-sensitive row expects.
    for (int row = 0; row < table_.recordCount(); ++row) {
        if (recordFilter.Matches(table_, row))
            matching << table_.value(row, 0).toString();
    }
    QCOMPARE(matching.join(QLatin1Char(',')), rows);
}

void TestRecordFilter::invalidFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("empty") << "";
    QTest::newRow("open string") << "Nombre = 'abc";
    QTest::newRow("no operator") << "Nombre 'abc'";
    QTest::newRow("missing operand") << "ID = ";
    QTest::newRow("open parenthesis") << "(ID = 1";
    QTest::newRow("extra words") << "ID = 1 ID = 2";
    QTest::newRow("unknown character") << "ID = 1 ; DROP";
    QTest::newRow("IS without NULL") << "ID IS 1";
}

void TestRecordFilter::invalidFilters()
{
    QFETCH(QString, filter);
    // The braces matter: with parentheses the statement would declare a new variable called filter
    // instead of passing the text to the constructor.
    QVERIFY_THROWS_EXCEPTION(EConvertError, TRecordFilter{filter});
}

void TestRecordFilter::unknownFieldIsAnError()
{
    // Built outside the macro, so an exception thrown here would fail the test instead of
    // satisfying it.
    const TRecordFilter filter(QStringLiteral("Ciudad = 'Puebla'"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, filter.Matches(table_, 0));
}

QTEST_GUILESS_MAIN(TestRecordFilter)
#include "tst_RecordFilter.moc"

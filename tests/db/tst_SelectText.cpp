// The SQL text utilities that learn the column names of a SELECT.

#include "db/NvkDBUtils.h"

#include <QtTest>

// Each slot ending in _data fills a table for the slot of the same name, which Qt Test runs once
// per row. The expected values are the rules that the four parsing functions keep.
class TestSelectText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void columnAlias_data();
    void columnAlias();
    void selectInterno_data();
    void selectInterno();
    void partesSelect_data();
    void partesSelect();
    void columnasSelect_data();
    void columnasSelect();
};

void TestSelectText::columnAlias_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("alias");
    // Without an alias the whole item is the name, trimmed of its outer blanks.
    QTest::newRow("plain") << "  Nombre  "
                           << "Nombre";
    QTest::newRow("upper AS") << "Cast(Nombre as Char(50)) AS Nombre"
                              << "Nombre";
    // The first " as " belongs to the Cast, so the split has to come at the last one; splitting at
    // the first would give "Char(50)) as CabinaIP".
    QTest::newRow("lower as, last one wins") << "Cast(CabinaIP as Char(50)) as CabinaIP "
                                             << "CabinaIP";
    // Here "as" follows a parenthesis and not a blank, so it is no separator and the item comes
    // back whole.
    QTest::newRow("no blank around as") << "count(*)as total"
                                        << "count(*)as total";
    QTest::newRow("dotted") << "t.a as x"
                            << "x";
}

void TestSelectText::columnAlias()
{
    QFETCH(QString, item);
    QFETCH(QString, alias);
    QCOMPARE(ColumnAlias(item), alias);
}

void TestSelectText::selectInterno_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("inner");
    QTest::newRow("wrapped") << "SELECT * FROM (SELECT a, b FROM t) x WHERE a > 1"
                             << "SELECT a, b FROM t";
    // The inner text ends at the parenthesis that matches the one after FROM: f(a, (b)) and (d)
    // open and close within it, so the cut comes just before ") as q".
    QTest::newRow("nested parentheses") << " select * from ( select f(a, (b)) as c from t where (d) ) as q "
                                        << "select f(a, (b)) as c from t where (d)";
    // An inner SELECT that is never closed gives an empty string, not the rest of the text.
    QTest::newRow("no closing parenthesis") << "SELECT * FROM (SELECT a FROM t"
                                            << "";
    QTest::newRow("no inner select") << "SELECT a FROM t"
                                     << "";
}

void TestSelectText::selectInterno()
{
    QFETCH(QString, sql);
    QFETCH(QString, inner);
    QCOMPARE(SelectInterno(sql), inner);
}

void TestSelectText::partesSelect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("parts");
    // Of the six commas only two separate columns; the others stand inside the parentheses or the
    // quotes.
    QTest::newRow("quoted commas") << "SELECT ID, Concat(Nombre, ', ', CabinaIP) as Texto, 'a,b' as Lit FROM Estaciones"
                                   << QStringList{"ID", "Concat(Nombre, ', ', CabinaIP) as Texto", "'a,b' as Lit"};
    QTest::newRow("double quotes") << "select \"x,y\" as q, b from t" << QStringList{"\"x,y\" as q", "b"};
    QTest::newRow("distinct") << "SELECT DISTINCT a, b FROM t" << QStringList{"a", "b"};
    // Pieces that are blank after trimming are dropped, between two commas as well as before FROM.
    QTest::newRow("empty pieces") << "SELECT a,, b , FROM t" << QStringList{"a", "b"};
    // The outer list is just *, so the pieces come from the inner SELECT.
    QTest::newRow("wrapped") << "SELECT * FROM (SELECT ID, Cast(Nombre as Char(50)) as Nombre FROM Estaciones) q"
                             << QStringList{"ID", "Cast(Nombre as Char(50)) as Nombre"};
    // A piece with an open parenthesis or quote is dropped, while those finished before it are
    // kept.
    QTest::newRow("unbalanced last piece") << "SELECT a, f(b FROM t" << QStringList{"a"};
    QTest::newRow("open quote") << "SELECT a, 'b FROM t" << QStringList{"a"};
    QTest::newRow("lines") << "SELECT ID, Nombre\r\nFROM Estaciones\r\nORDER BY Nombre" << QStringList{"ID", "Nombre"};
    QTest::newRow("no FROM") << "SELECT 1" << QStringList{};
}

void TestSelectText::partesSelect()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, parts);
    QCOMPARE(PartesSelect(sql), parts);
}

void TestSelectText::columnasSelect_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("sinTabla");
    QTest::addColumn<QStringList>("columns");
    // With sinTabla true the table prefix goes, so t.b becomes b; an alias such as x is the same
    // either way.
    QTest::newRow("sin tabla") << "SELECT t.a AS x, t.b FROM tabla t" << true << QStringList{"x", "b"};
    QTest::newRow("con tabla") << "SELECT t.a AS x, t.b FROM tabla t" << false << QStringList{"x", "t.b"};
    QTest::newRow("casts") << "SELECT ID, Cast(Nombre as Char(50)) as Nombre, Cast(RutaGrabex as Char(200)) as "
                              "RutaGrabex FROM Estaciones"
                           << true << QStringList{"ID", "Nombre", "RutaGrabex"};
}

void TestSelectText::columnasSelect()
{
    QFETCH(QString, sql);
    QFETCH(bool, sinTabla);
    QFETCH(QStringList, columns);
    QCOMPARE(ColumnasSelect(sql, sinTabla), columns);
}

QTEST_GUILESS_MAIN(TestSelectText)
#include "tst_SelectText.moc"

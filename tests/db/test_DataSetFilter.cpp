// The row filter of the developer tools' data set viewer: its expressions and the errors it reports.

#include "db/DataSetFilter.h"
#include "db/MemTable.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QtTest>
#include <optional>

namespace {

// The members stand in the order of the table's columns. All are QVariant so that any of them can
// be null.
struct Person {
    QVariant id, nombre, importe, alta, activo, notas;
};

QVariant moment(const char *text)
{
    const QDateTime parsed = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return AppContext::wallClock(parsed.date(), parsed.time());
}

}  // namespace

// The table is filled once and the tests only read it, so the expected IDs of all data rows depend
// on the five people in initTestCase. Changing a person means going through those lists again.
class TestDataSetFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The order of these calls gives the column numbers: ID is column 0, which acceptedRows
        // reads back, and the loop below fills columns 0 to 5 by position.
        table_.addField(QStringLiteral("ID"), DataSet::ftInteger);
        table_.addField(QStringLiteral("Nombre"), DataSet::ftString, 40);
        table_.addField(QStringLiteral("Importe"), DataSet::ftBCD);
        table_.addField(QStringLiteral("Alta"), DataSet::ftDateTime);
        table_.addField(QStringLiteral("Activo"), DataSet::ftBoolean);
        table_.addField(QStringLiteral("Notas"), DataSet::ftMemo);
        table_.open();
        // A QVariant without a value stands for NULL. It differs from the empty text in the notes
        // of person 4, and several expressions depend on that difference.
        const QVariant null;
        // The rows are chosen for their edges: an accented initial, a quote inside a name, a zero
        // and a negative amount, nulls in four columns, and two moments on the same day, one of
        // them in its last second.
        const QList<Person> people{
            {1, QStringLiteral("Ana"), 10.5, moment("2024-01-05 08:00:00"), true, QStringLiteral("x")},
            {2, QStringLiteral("Luis"), 200, moment("2024-02-10 17:30:00"), false, null},
            {3, QStringLiteral("Ángel"), 0, null, true, QStringLiteral("Ama de casa")},
            {4, null, 15.25, moment("2024-01-05 23:59:59"), null, QStringLiteral("")},
            {5, QStringLiteral("O'Brien"), -3, moment("2023-12-31 00:00:00"), false, QStringLiteral("Amable")},
        };
        for (const Person &p : people) {
            table_.append();
            // Must list the members in column order and match the 6 in the loop.
            const QVariant values[] = {p.id, p.nombre, p.importe, p.alta, p.activo, p.notas};
            for (int column = 0; column < 6; ++column)
                table_.setValue(column, values[column]);
            table_.post();
        }
    }

    void acceptedRows_data()
    {
        QTest::addColumn<QString>("expression");
        // IDs of the accepted rows, in table order.
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("empty") << "  " << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("equal number") << "ID = 2" << QList<int>{2};
        QTest::newRow("not equal") << "ID <> 2" << QList<int>{1, 3, 4, 5};
        QTest::newRow("!=") << "ID != 2" << QList<int>{1, 3, 4, 5};
        QTest::newRow("greater or equal") << "ID >= 4" << QList<int>{4, 5};
        QTest::newRow("decimal") << "Importe > 10" << QList<int>{1, 2, 4};
        // The minus sign belongs to the number. Only -3 qualifies; the 0 of person 3 does not.
        QTest::newRow("negative literal") << "Importe <= -3" << QList<int>{5};
        QTest::newRow("fraction") << "Importe = 15.25" << QList<int>{4};
        QTest::newRow("text") << "Nombre = 'Ana'" << QList<int>{1};
        // Field names ignore case but compared values do not: nombre finds the column, while 'ana'
        // does not match Ana.
        QTest::newRow("field name in any case, value with case") << "nombre = 'ana'" << QList<int>{};
        QTest::newRow("doubled quote") << "Nombre = 'O''Brien'" << QList<int>{5};
        // A final asterisk compares the beginning only. Ángel is left out because Á is not taken
        // as A.
        QTest::newRow("partial compare") << "Nombre = 'A*'" << QList<int>{1};
        // Person 4 has no name and is missing here as well: a null matches neither the comparison
        // nor its opposite.
        QTest::newRow("partial compare, not") << "Nombre <> 'A*'" << QList<int>{2, 3, 5};
        QTest::newRow("partial compare on a memo") << "Notas = 'Ama*'" << QList<int>{3, 5};
        QTest::newRow("like") << "Nombre like '%e%'" << QList<int>{3, 5};
        QTest::newRow("like one character") << "Nombre like 'L_is'" << QList<int>{2};
        QTest::newRow("not like") << "Nombre not like '%e%'" << QList<int>{1, 2};
        QTest::newRow("upper") << "upper(Nombre) like 'L%'" << QList<int>{2};
        QTest::newRow("lower and trim") << "lower(trim(Nombre)) = 'luis'" << QList<int>{2};
        QTest::newRow("is null") << "Nombre is null" << QList<int>{4};
        QTest::newRow("is not null") << "Nombre is not null" << QList<int>{1, 2, 3, 5};
        // Unlike SQL, where a comparison with NULL is never true, = null works here as is null
        // does.
        QTest::newRow("= null") << "Nombre = null" << QList<int>{4};
        QTest::newRow("<> null") << "Alta <> NULL" << QList<int>{1, 2, 4, 5};
        // Person 4 has an empty note and person 2 a null one; only the empty one equals ''.
        QTest::newRow("empty text is not null") << "Notas = ''" << QList<int>{4};
        // Dates are read as day/month/year, and a date without a time means midnight. The range
        // therefore runs from 5 January 00:00 up to, but not including, 6 January, and takes in
        // both 08:00:00 and 23:59:59.
        QTest::newRow("days") << "Alta >= '05/01/2024' and Alta < '06/01/2024'" << QList<int>{1, 4};
        QTest::newRow("moment") << "Alta = '2024-02-10 17:30:00'" << QList<int>{2};
        // Seconds left out count as zero, so 17:30 equals the stored 17:30:00.
        QTest::newRow("moment to the minute") << "Alta = '10/02/2024 17:30'" << QList<int>{2};
        // Person 4 has no value in Activo, so that row appears neither here nor among the false
        // ones below.
        QTest::newRow("boolean") << "Activo = true" << QList<int>{1, 3};
        QTest::newRow("boolean as text") << "Activo = 'False'" << QList<int>{2, 5};
        QTest::newRow("boolean field alone") << "Activo" << QList<int>{1, 3};
        QTest::newRow("not") << "not (ID = 2)" << QList<int>{1, 3, 4, 5};
        QTest::newRow("in") << "ID in (1, 3, 5)" << QList<int>{1, 3, 5};
        QTest::newRow("not in") << "ID not in (1, 3, 5)" << QList<int>{2, 4};
        QTest::newRow("and binds before or") << "ID = 1 or ID = 2 and Activo = true" << QList<int>{1};
        // The parentheses change the result: without them, and binding first, ID = 1 would be
        // enough and person 1 would be accepted too.
        QTest::newRow("parentheses") << "(ID = 1 or ID = 2) and Activo = false" << QList<int>{2};
        QTest::newRow("bracketed name") << "[Nombre] = 'Luis'" << QList<int>{2};
        // Comparing a text field with a number is no error; it just matches no row.
        QTest::newRow("number literal against text") << "Nombre = 5" << QList<int>{};
        QTest::newRow("accented text") << "Nombre = 'Ángel'" << QList<int>{3};
    }

    void acceptedRows()
    {
        QFETCH(QString, expression);
        QFETCH(QList<int>, ids);
        // The expression is read once, here, and then applied to each row by its index.
        const DataSetFilter filter(table_, expression);
        QList<int> accepted;
        for (int row = 0; row < table_.recordCount(); ++row) {
            if (filter.Accepts(table_, row))
                accepted << table_.value(row, 0).toInt();
        }
        QCOMPARE(accepted, ids);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("expression");
        // The expected text starts with the name of the exception class, so a right message raised
        // as the wrong type fails too.
        QTest::addColumn<QString>("error");
        QTest::newRow("missing operand") << "Nombre = "
                                         << "EDatabaseError: Expression expected but end of expression found";
        QTest::newRow("unknown field") << "Ciudad = 'x'"
                                       << "EDatabaseError: Field 'Ciudad' not found";
        // The field's type decides how the literal is read: ID is a number, so the quoted text has
        // to convert to one.
        QTest::newRow("text for a number") << "ID = 'abc'"
                                           << "EConvertError: 'abc' is not a valid floating point value";
        QTest::newRow("no such day") << "Alta = '31/02/2024'"
                                     << "EConvertError: '31/02/2024' is not a valid date and time";
        QTest::newRow("not a boolean") << "Activo = 'si'"
                                       << "EConvertError: 'si' is not a valid boolean value";
        QTest::newRow("unterminated text") << "Nombre = 'Ana"
                                           << "EDatabaseError: Unterminated string constant";
        QTest::newRow("unterminated name") << "[Nombre = 'Ana'"
                                           << "EDatabaseError: Unterminated field name";
        QTest::newRow("trailing word") << "ID = 1 ID"
                                       << "EDatabaseError: Filter expression incorrectly terminated";
        // A field alone counts as a condition only if it is boolean, as Activo is in the accepted
        // rows.
        QTest::newRow("not a condition") << "Nombre"
                                         << "EDatabaseError: Type mismatch in expression";
        QTest::newRow("moment against number") << "Alta = ID"
                                               << "EDatabaseError: Type mismatch in expression";
        QTest::newRow("odd character") << "ID ? 3"
                                       << "EDatabaseError: Invalid filter expression character: '?'";
        QTest::newRow("open parenthesis") << "(ID = 1"
                                          << "EDatabaseError: ')' expected but end of expression found";
        QTest::newRow("unknown function") << "mayus(Nombre) = 'A'"
                                          << "EDatabaseError: Unknown function 'mayus'";
    }

    void errors()
    {
        QFETCH(QString, expression);
        QFETCH(QString, error);
        // Optional, so that no error at all can be told apart from an error with an empty text.
        std::optional<QString> raised;
        try {
            // Only the construction is inside the try. Each of these errors must therefore appear
            // before any row is tested, conversion errors of literals included.
            DataSetFilter filter(table_, expression);
        } catch (const Exception &e) {
            raised = e.describe();
        }
        // Has to come before the comparison, which reads the optional without checking it.
        QVERIFY2(raised.has_value(), "no error raised");
        QCOMPARE(*raised, error);
    }

private:
    MemTable table_;
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDataSetFilter)
#include "test_DataSetFilter.moc"

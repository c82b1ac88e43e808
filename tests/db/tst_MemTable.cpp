// The in-memory table and the grid model over data sets.

#include "db/DataSetModel.h"
#include "db/MemTable.h"
#include "platform/Errors.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

void defineReportFields(MemTable &table)
{
    table.addField(QStringLiteral("ID"), DataSet::ftInteger);
    table.addField(QStringLiteral("Titulo"), DataSet::ftString, 5);
    table.addField(QStringLiteral("Fecha"), DataSet::ftDateTime);
}

void appendRow(MemTable &table, int id, const QString &titulo, const QDateTime &fecha)
{
    table.append();
    table.setValue(QStringLiteral("ID"), id);
    table.setValue(QStringLiteral("Titulo"), titulo);
    table.setValue(QStringLiteral("Fecha"), fecha);
    table.post();
}

QDateTime at(int hour) { return QDateTime(QDate(2024, 3, 15), QTime(hour, 0), Qt::UTC); }

}  // namespace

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
};

void TestMemTable::valuesAreTypedAndTextIsCut()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    table.append();
    table.setValue(QStringLiteral("ID"), QStringLiteral("42"));
    table.setValue(QStringLiteral("Titulo"), QStringLiteral("Canción larga"));
    table.setValue(QStringLiteral("Fecha"), QVariant());
    table.post();
    QCOMPARE(table.value(QStringLiteral("ID")).metaType(), QMetaType::fromType<int>());
    QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 42);
    QCOMPARE(table.value(QStringLiteral("Titulo")).toString(), QStringLiteral("Canci"));
    QVERIFY(table.value(QStringLiteral("Fecha")).isNull());
    QCOMPARE(table.fieldSize(1), 5);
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
    QCOMPARE(table.findField(QStringLiteral("Nada")), -1);
    try {
        table.value(QStringLiteral("Nada"));
        QFAIL("an unknown field was read");
    } catch (const EDatabaseError &error) {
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
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.setValue(0, 5));
    table.edit();
    QCOMPARE(table.state(), DataSet::dsEdit);
    table.setValue(QStringLiteral("Titulo"), QStringLiteral("otro"));
    table.cancel();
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
    QCOMPARE(table.recordCount(), 2);
    table.cancel();
    QCOMPARE(table.recordCount(), 1);
    QCOMPARE(table.recNo(), 0);
    QCOMPARE(table.state(), DataSet::dsBrowse);
}

void TestMemTable::deleteAndNavigate()
{
    MemTable table;
    defineReportFields(table);
    table.open();
    QVERIFY(table.eof() && table.bof());
    QCOMPARE(table.recNo(), -1);
    for (int i = 0; i < 3; ++i)
        appendRow(table, i, QString::number(i), at(i));
    table.first();
    QVERIFY(table.bof() && !table.eof());
    table.next();
    table.next();
    QVERIFY(!table.eof());
    table.next();
    QVERIFY(table.eof());
    QCOMPARE(table.recNo(), 2);
    table.setRecNo(1);
    table.deleteRecord();
    QCOMPARE(table.recordCount(), 2);
    QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 2);
    table.deleteRecord();
    QCOMPARE(table.value(QStringLiteral("ID")).toInt(), 0);
    table.deleteRecord();
    QCOMPARE(table.recordCount(), 0);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.deleteRecord());
}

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
    QVERIFY_THROWS_EXCEPTION(EConvertError, table.setValue(QStringLiteral("ID"), QStringLiteral("doce")));
}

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
    QCOMPARE(resets.count(), 0);
    table.endUpdate();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(inserts.count(), 0);
    QCOMPARE(model.rowCount(), 50);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Titulo"));
    QCOMPARE(model.data(model.index(49, 0)).toInt(), 49);
}

void TestMemTable::modelFollowsSingleChanges()
{
    MemTable table;
    defineReportFields(table);
    DataSetModel model(&table);
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 3);
    table.open();
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    appendRow(table, 1, QStringLiteral("uno"), at(1));
    QCOMPARE(inserts.count(), 1);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("uno"));
    table.deleteRecord();
    QCOMPARE(removals.count(), 1);
    QCOMPARE(model.rowCount(), 0);
    table.close();
    QCOMPARE(model.rowCount(), 0);
    {
        MemTable other;
        other.addField(QStringLiteral("X"), DataSet::ftInteger);
        model.setDataSet(&other);
        QCOMPARE(model.columnCount(), 1);
    }
    QCOMPARE(model.columnCount(), 0);
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_MemTable.moc"

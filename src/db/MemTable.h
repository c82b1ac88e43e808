#pragma once
// The in-memory table: field definitions (name, type, size) and rows held in memory, one compact column per
// field (MemColumn). Closing discards the rows; the definitions stay until clearFields(). Values are stored
// in the type of their field (text fields cut at their size, nulls kept). Editing follows the usual data-set states:
// append() or edit(), setValue(), then post() or cancel().

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <vector>

#include "db/DataSet.h"
#include "db/FetchedValue.h"
#include "db/MemColumn.h"

class MemTable : public DataSet {
    Q_OBJECT

public:
    struct FieldDef {
        QString name;
        FieldType type = ftUnknown;
        int size = 0;  // characters of a text field; 0 means no limit
    };

    explicit MemTable(QObject *owner = nullptr);
    ~MemTable() override;

    // Field definitions may change only while the table is closed (EDatabaseError otherwise); a name
    // already defined (without regard to case) is refused too.
    void addField(const QString &name, FieldType type, int size = 0);
    void clearFields();
    const QList<FieldDef> &fieldDefs() const { return fields_; }

    void open() override;
    void close() override;  // discards every row

    int recordCount() const override { return rowCount_; }
    int fieldCount() const override { return fields_.size(); }
    QString fieldName(int column) const override;
    FieldType fieldType(int column) const override;
    int fieldSize(int column) const override;
    QVariant value(int row, int column) const override;
    // Whether the value, as text, begins with Prefix without regard to case; false outside the table.
    bool beginsWith(int row, int column, const QString &Prefix) const;
    using DataSet::value;

    // A new empty row after the last one, made current, in insert state (posting any pending edit first).
    void append();
    // Puts the current row in edit state (EDatabaseError when there is no current row).
    void edit();
    // Keeps the pending insert or edit.
    void post();
    // Drops the pending insert (the row goes) or edit (the row gets its values back).
    void cancel();
    // Sets a field of the row being inserted or edited; EDatabaseError in browse state. The value is
    // converted to the field's type (EConvertError when it cannot be); text is cut at the field's size.
    void setValue(int column, const QVariant &value);
    void setValue(int column, QVariant &&value);
    void setValue(const QString &name, const QVariant &value);
    // Removes the current row (a pending insert or edit is dropped with it).
    void deleteRecord();
    // Removes every row; the table stays open.
    void clear();
    // Sorts the rows ascending on the fields named in FieldNames, separated by ";" (nulls first); the
    // order of equal rows is kept. The cursor goes to the first row.
    void sortBy(const QString &FieldNames);

    // Bulk loading, in browse state, with no signal per row and the cursor left alone: a row after the last
    // one made of Values, one per fetched field, Destination[i] naming the field that takes Values[i] (-1
    // for none). A value of another type is converted as setValue() does; on EConvertError the row goes.
    void appendFetched(const FetchedValue *Values, const QList<int> &Destination);
    // Moves every row of Source, a table with the same fields, after the last row; Source is left empty.
    void appendRowsOf(MemTable &Source);

private:
    void requireClosed(const char *what) const;
    void requireCurrentRow() const;
    void requireEditing(int column) const;
    void convert(int column, QVariant &value) const;
    void appendEmptyRow();
    void removeRow(int row);
    void removeAllRows();

    QList<FieldDef> fields_;
    std::vector<MemColumn> columns_;
    int rowCount_ = 0;
    QList<QPair<int, QVariant>> editBackup_;  // first values of the fields changed under edit, for cancel()
};

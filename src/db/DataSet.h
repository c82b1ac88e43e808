#pragma once
// The common face of every data set of the program (query results and in-memory tables): a current row,
// navigation, typed fields looked up by name without regard to case, and the notifications that keep
// grids in step. Rows are numbered from 0; recNo() is -1 when there is no row.

#include <QObject>
#include <QString>
#include <QVariant>

class DataSet : public QObject {
    Q_OBJECT
    // What a form does with the data set when it receives a connection: 0 connect and open, 1 connect
    // only, 2 open only, 3 or more neither.
    Q_PROPERTY(int Tag READ tag WRITE setTag)

public:
    enum FieldType {
        ftUnknown,
        ftString,
        ftWideString,
        ftMemo,
        ftWideMemo,
        ftGuid,
        ftSmallint,
        ftInteger,
        ftLargeint,
        ftFloat,
        ftBCD,
        ftBoolean,
        ftDate,
        ftTime,
        ftDateTime,
        ftBlob,
    };
    Q_ENUM(FieldType)

    enum State { dsInactive, dsBrowse, dsEdit, dsInsert };
    Q_ENUM(State)

    explicit DataSet(QObject *owner = nullptr);
    ~DataSet() override;

    int tag() const { return tag_; }
    void setTag(int value) { tag_ = value; }

    virtual void open() = 0;
    virtual void close() = 0;
    bool isActive() const { return state_ != dsInactive; }
    State state() const { return state_; }

    virtual int recordCount() const = 0;

    // Navigation over the rows; eof() and bof() follow the usual rules: next() past the last row sets
    // eof() and stays on the last row, prior() before the first sets bof(); an empty data set is both.
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    int recNo() const { return recNo_; }
    void setRecNo(int row);
    bool isEmpty() const { return recordCount() == 0; }

    virtual int fieldCount() const = 0;
    virtual QString fieldName(int column) const = 0;
    virtual FieldType fieldType(int column) const = 0;
    // Declared size of a text field in characters; 0 for other fields.
    virtual int fieldSize(int column) const = 0;
    // Index of the field with that name without regard to case, or -1.
    int findField(const QString &name) const;
    // Index of the field with that name; throws EDatabaseError "Field 'X' not found" when there is none.
    int fieldIndex(const QString &name) const;

    virtual QVariant value(int row, int column) const = 0;
    // Value of a field of the current row (null when there is no current row).
    QVariant value(const QString &name) const;
    QVariant fieldValue(int column) const;

    // Display updates suspended: views see no change until the last endUpdate(), which resets them once.
    void beginUpdate();
    void endUpdate();
    bool updatesSuspended() const { return updateDepth_ > 0; }

    static QString fieldTypeName(FieldType type);
    // Whether fields of that type hold text (string, memo, wide variants, GUID).
    static bool isTextType(FieldType type);

Q_SIGNALS:
    // Everything may have changed (opened, closed, fields changed, bulk load ended).
    void aboutToBeReset();
    void wasReset();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    // Values of one row changed.
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged(DataSet::State state);

protected:
    void setState(State state);
    // Puts the cursor on a row (clamped; -1 for none) without touching eof/bof beyond the usual.
    void moveTo(int row);
    void resetCursor();  // to the first row, or none when empty

    // Notifications that honour beginUpdate()/endUpdate().
    void notifyAboutToReset();
    void notifyReset();
    void notifyAboutToInsert(int first, int last);
    void notifyInserted(int first, int last);
    void notifyAboutToRemove(int first, int last);
    void notifyRemoved(int first, int last);
    void notifyRowChanged(int row);

private:
    int tag_ = 0;
    State state_ = dsInactive;
    int recNo_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    int updateDepth_ = 0;
};

// Suspends a data set's display updates for the length of a scope, resuming them on every path out.
class UpdateSuspension {
public:
    explicit UpdateSuspension(DataSet &dataSet) : dataSet_(dataSet) { dataSet_.beginUpdate(); }
    ~UpdateSuspension() { dataSet_.endUpdate(); }
    UpdateSuspension(const UpdateSuspension &) = delete;
    UpdateSuspension &operator=(const UpdateSuspension &) = delete;

private:
    DataSet &dataSet_;
};

#pragma once
// TDataSource: links the edit boxes of a window to the current record of an in-memory table. Every change
// made through it, or to the table's record as a whole, is announced by DataChange, so bound editors show
// the new values and the window can react to a field (an editor's caption follows its name field).
//
// BindField makes a line edit or a memo show one field of the current record and write what the user types
// back into it (the record is put in edit state first when it is browsing, as data-aware editors do).

#include <QObject>
#include <QPointer>
#include <QVariant>

class MemTable;
class QLineEdit;
class QPlainTextEdit;

class TDataSource : public QObject {
    Q_OBJECT

public:
    explicit TDataSource(MemTable *Table, QObject *owner = nullptr);

    MemTable *DataSet() const;

    // Sets a field of the current record and announces it.
    void SetFieldValue(const QString &Field, const QVariant &Value);

Q_SIGNALS:
    // Column: the field that changed, or -1 when the whole record may have changed.
    void DataChange(int Column);

private:
    QPointer<MemTable> dataSet_;
};

void BindField(QLineEdit *Edit, TDataSource *Source, const QString &Field);
void BindField(QPlainTextEdit *Memo, TDataSource *Source, const QString &Field);

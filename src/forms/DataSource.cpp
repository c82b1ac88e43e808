/*
 * Keeps editors and the current table record in step. Table signals become DataChange(-1), on
 * which a bound editor rereads its field; typing goes the other way, through storeText to
 * SetFieldValue, which writes the field and emits DataChange with its column. That signal comes
 * back to the editor that caused it, so both bindings compare texts first and leave an equal one
 * alone.
 */
#include "forms/DataSource.h"

#include "db/MemTable.h"
#include "platform/Errors.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

TDataSource::TDataSource(MemTable *Table, QObject *owner) : QObject(owner), dataSet_(Table)
{
    const auto wholeRecord = [this] { Q_EMIT DataChange(-1); };
    connect(Table, &MemTable::wasReset, this, wholeRecord);
    connect(Table, &MemTable::rowChanged, this, wholeRecord);
    connect(Table, &MemTable::currentRowChanged, this, wholeRecord);
    connect(Table, &MemTable::rowsRemoved, this, wholeRecord);
}

MemTable *TDataSource::DataSet() const { return dataSet_; }

// Needs a live table: unlike storeText, it checks nothing first. If setValue throws, DataChange is
// not emitted and the editors keep their text.
void TDataSource::SetFieldValue(const QString &Field, const QVariant &Value)
{
    if (dataSet_->state() == MemTable::dsBrowse)
        dataSet_->edit();
    const int column = dataSet_->fieldIndex(Field);
    dataSet_->setValue(column, Value);
    Q_EMIT DataChange(column);
}

namespace {

// The text of a field of the current record ("" for null or no record).
QString fieldText(const MemTable *Table, const QString &Field)
{
    if (!Table || !Table->isActive() || Table->findField(Field) < 0)
        return QString();
    return Table->value(Field).toString();
}

bool showsField(const TDataSource *Source, const QString &Field, int Column)
{
    // A missing field gives a negative index, which cannot equal a Column of 0 or more.
    return Column < 0 || (Source->DataSet() && Source->DataSet()->findField(Field) == Column);
}

// What the user typed goes into the field; a text the field's type refuses leaves the field as it was.
void storeText(TDataSource *Source, const QString &Field, const QString &Text)
{
    MemTable *dataSet = Source->DataSet();
    if (!dataSet || !dataSet->isActive() || dataSet->recNo() < 0 || dataSet->findField(Field) < 0)
        return;
    try {
        Source->SetFieldValue(Field, Text);
    } catch (const EConvertError &) {
    }
}

}  // namespace

void BindField(QLineEdit *Edit, TDataSource *Source, const QString &Field)
{
    QObject::connect(Source, &TDataSource::DataChange, Edit, [Edit, Source, Field](int Column) {
        if (!showsField(Source, Field, Column))
            return;
        const QString text = fieldText(Source->DataSet(), Field);
        // setText moves the caret to the end, so typing in the middle of a word would jump if the
        // returning DataChange rewrote the same text.
        if (Edit->text() != text)
            Edit->setText(text);
    });
    // textEdited is raised by typing but not by setText, so no flag is needed here as it is for
    // the memo.
    QObject::connect(Edit, &QLineEdit::textEdited, Source,
                     [Source, Field](const QString &Text) { storeText(Source, Field, Text); });
    Edit->setText(fieldText(Source->DataSet(), Field));
}

void BindField(QPlainTextEdit *Memo, TDataSource *Source, const QString &Field)
{
    // Showing a value also raises textChanged; only the user's changes are stored.
    auto showing = std::make_shared<bool>(false);
    // The flag is shared because the lambdas that hold it outlive this call.
    const auto show = [Memo, Source, Field, showing] {
        const QString text = fieldText(Source->DataSet(), Field);
        if (Memo->toPlainText() == text)
            return;
        *showing = true;
        Memo->setPlainText(text);
        *showing = false;
    };
    QObject::connect(Source, &TDataSource::DataChange, Memo, [Source, Field, show](int Column) {
        if (showsField(Source, Field, Column))
            show();
    });
    QObject::connect(Memo, &QPlainTextEdit::textChanged, Source, [Memo, Source, Field, showing] {
        if (!*showing)
            storeText(Source, Field, Memo->toPlainText());
    });
    show();
}

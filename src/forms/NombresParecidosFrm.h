#pragma once
// TfrmNombresParecidos: before a new record is added, lists the names of its table that contain the new
// name or sound like it (LIKE and SOUNDEX, asked of the database server) and asks whether to add the
// record anyway: "&Si" adds it, "&No" (also Escape) goes back to the editor.

#include "forms/OkCancelFrm.h"
#include "platform/Prompts.h"

#include <memory>

class NvkConnection;
class QLabel;
class TNVKZQuery;
class TGridColumns;
class TNvkDBGrid;

class TfrmNombresParecidos : public TFrmOKCancel {
    Q_OBJECT

public:
    TfrmNombresParecidos(Creation creation, QWidget *Owner);

    QLabel *lblMensaje() const { return lblMensaje_; }
    TNvkDBGrid *cxgCatalog() const { return cxgCatalog_; }
    TNVKZQuery *qryParecidos() const { return qryParecidos_; }
    // Whether the query found any similar name.
    bool HasSimilarNames() const;

    // Changing the condition, the field, the table or the name runs the query again; changing the name,
    // the gender or the plural word rewrites the texts.
    QString SearchField() const { return searchField_; }
    void SetSearchField(const QString &Value);
    QString SearchName() const { return searchName_; }
    void SetSearchName(const QString &Value);
    QString SearchTable() const { return searchTable_; }
    void SetSearchTable(const QString &Value);
    bool Feminine() const { return feminine_; }
    void SetFeminine(bool Value);
    QString PluralWord() const { return pluralWord_; }
    void SetPluralWord(const QString &Value);
    QString ExtraCondition() const { return extraCondition_; }
    void SetExtraCondition(const QString &Value);

protected:
    void FormCreate() override;

private:
    void RefreshQuery();
    void UpdateTexts();

    QLabel *lblMensaje_;
    TNvkDBGrid *cxgCatalog_;
    TGridColumns *columns_;
    TNVKZQuery *qryParecidos_;
    QString searchField_ = QStringLiteral("Nombre");
    QString searchName_;
    QString searchTable_;
    bool feminine_ = false;
    QString pluralWord_;
    QString extraCondition_;
};

// Shows the names of Table similar to Name (field NameField, rows meeting Condition) in a dialog of class
// Dialog and answers true when the user chose not to add the record ("&No" or Escape). Nothing is shown,
// and the answer is false, when no name is similar. Errors of the query (a server without SOUNDEX)
// reach the caller.
template <class Dialog = TfrmNombresParecidos>
bool AskSimilarNames(const QString &Name, const QString &Table, NvkConnection *Connection, const QString &Condition,
                     bool Feminine, const QString &NameField, const QString &Plural)
{
    const std::unique_ptr<Dialog> dialog = TFrmBase::Create<Dialog>(nullptr);
    if (Connection)
        dialog->SetConnection(Connection);
    dialog->SetExtraCondition(Condition);
    dialog->SetSearchField(NameField);
    dialog->SetSearchTable(Table);
    dialog->SetSearchName(Name);
    dialog->SetFeminine(Feminine);
    dialog->SetPluralWord(Plural);
    if (!dialog->HasSimilarNames())
        return false;
    return dialog->exec() != Prompts::mrOk;
}

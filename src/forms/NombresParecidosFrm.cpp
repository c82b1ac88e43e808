/*
 * Builds and runs the query behind the similar-names question, and words the dialog around its
 * result. Each setter stores one criterion or word and at once refreshes the query, the texts or
 * both, so there is no separate run step. The query stays closed until field, table and name are
 * all filled in. AskSimilarNames therefore sets the connection first and the name last, which
 * makes the server work only once, with every criterion in place.
 */
#include "forms/NombresParecidosFrm.h"

#include "core/NvkStrings.h"
#include "db/NvkConnection.h"
#include "db/NvkZQuery.h"
#include "db/SqlLiteral.h"
#include "forms/CoolPanel.h"
#include "forms/GridColumns.h"
#include "forms/NvkDBGrid.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

TfrmNombresParecidos::TfrmNombresParecidos(Creation creation, QWidget *Owner)
    : TFrmOKCancel(creation, Owner),
      lblMensaje_(new QLabel(pnlMain())),
      cxgCatalog_(new TNvkDBGrid(QStringLiteral("cxgCatalog"), QStringLiteral("dbtvCatalog"), pnlMain())),
      columns_(new TGridColumns(cxgCatalog_)),
      qryParecidos_(new TNVKZQuery(this))
{
    setObjectName(QStringLiteral("frmNombresParecidos"));
    qryParecidos_->setObjectName(QStringLiteral("qryParecidos"));
    qryParecidos_->setTag(1);

    lblMensaje_->setObjectName(QStringLiteral("lblMensaje"));
    lblMensaje_->setWordWrap(true);
    cxgCatalog_->SetDataSet(qryParecidos_);
    cxgCatalog_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxgCatalog_->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxgCatalog_->setSelectionMode(QAbstractItemView::SingleSelection);
    cxgCatalog_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    cxgCatalog_->verticalHeader()->hide();
    cxgCatalog_->verticalHeader()->setDefaultSectionSize(cxgCatalog_->fontMetrics().height() + 8);

    auto *layout = new QVBoxLayout(pnlMain());
    layout->setContentsMargins(16, 14, 16, 16);
    layout->setSpacing(6);
    layout->addWidget(lblMensaje_);
    layout->addWidget(cxgCatalog_, 1);
    resize(574, 340);
}

// Only the captions change: "&Si" is still the OK action, and AskSimilarNames takes any result
// other than mrOk as a refusal.
void TfrmNombresParecidos::FormCreate()
{
    TFrmOKCancel::FormCreate();
    actOK()->setText(QStringLiteral("&Si"));
    actCancel()->setText(QStringLiteral("&No"));
}

// The query is left closed while a criterion is missing, so the active test comes first and that
// case counts as nothing similar.
bool TfrmNombresParecidos::HasSimilarNames() const { return qryParecidos_->isActive() && !qryParecidos_->isEmpty(); }

void TfrmNombresParecidos::SetSearchField(const QString &Value)
{
    searchField_ = Value;
    RefreshQuery();
}

void TfrmNombresParecidos::SetSearchName(const QString &Value)
{
    searchName_ = Value;
    RefreshQuery();
    UpdateTexts();
}

void TfrmNombresParecidos::SetSearchTable(const QString &Value)
{
    searchTable_ = Value;
    RefreshQuery();
}

void TfrmNombresParecidos::SetFeminine(bool Value)
{
    feminine_ = Value;
    UpdateTexts();
}

void TfrmNombresParecidos::SetPluralWord(const QString &Value)
{
    pluralWord_ = Value;
    UpdateTexts();
}

void TfrmNombresParecidos::SetExtraCondition(const QString &Value)
{
    extraCondition_ = Value;
    RefreshQuery();
}

void TfrmNombresParecidos::RefreshQuery()
{
    // Closing before the criteria are checked drops the rows of the previous search, so clearing
    // the name also empties the grid.
    qryParecidos_->close();
    qryParecidos_->setSQL(QString());
    if (searchField_.isEmpty() || searchTable_.isEmpty() || searchName_.isEmpty())
        return;
    // The name is user input: quoted for the server it goes to.
    const auto literal = [this](const QString &Text) { return LiteralFor(qryParecidos_->connection(), Text); };
    QStringList lines;
    // The alias gives the column the same name whatever field is searched; UpdateTexts relies on
    // it to set the caption.
    lines << QStringLiteral("SELECT %1 as Nombre ").arg(searchField_) << QStringLiteral("FROM %1 ").arg(searchTable_)
          << QStringLiteral("WHERE (%1 LIKE %2")
                 .arg(searchField_, literal(QLatin1Char('%') + searchName_ + QLatin1Char('%')))
          << QStringLiteral("      OR SOUNDEX(%1) = SOUNDEX(%2))").arg(literal(searchName_), searchField_);
    // The brackets around LIKE and SOUNDEX make this condition limit both; without them AND would
    // bind to the SOUNDEX half only. A condition containing OR needs brackets of its own.
    if (!extraCondition_.isEmpty())
        lines << QStringLiteral("      AND ") + extraCondition_;
    lines << QStringLiteral("ORDER BY %1 ").arg(searchField_);
    qryParecidos_->setSQL(lines.join(QStringLiteral("\r\n")));
    qryParecidos_->open();
}

void TfrmNombresParecidos::UpdateTexts()
{
    // With feminine_ set and "estaciones" as plural, this reads "Se encontraron las siguientes
    // estaciones con nombres parecidos, ¿Aún así desea agregar una nueva?".
    lblMensaje_->setText(
        QStringLiteral("Se encontraron %1 siguientes %2 con nombres parecidos, ¿Aún así desea agregar %3?")
            .arg(feminine_ ? QStringLiteral("las") : QStringLiteral("los"), pluralWord_,
                 feminine_ ? QStringLiteral("una nueva") : QStringLiteral("uno nuevo")));
    columns_->SetCaption(QStringLiteral("Nombre"), SentenceCase(pluralWord_));
    setWindowTitle(QStringLiteral("Posibles %1 repetidas.").arg(pluralWord_));
}

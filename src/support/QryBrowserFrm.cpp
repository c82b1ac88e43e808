/*
 * Runs the SQL typed in an editor against a chosen connection. One query object carries the text,
 * the connection and the rows: actEjecutarExecute gives it the editor's text, and the start of
 * that text decides whether RunSelect opens it for the grid or RunStatement executes it and
 * reports a count. The "Read Only" box is consulted twice, before the query takes the text and
 * again when OpenQuery opens it. Changing the connection moves the query over and, if it was open,
 * reopens it through the same OpenQuery.
 */
#include "support/QryBrowserFrm.h"

#include "core/ActionHandler.h"
#include "core/CursorEspera.h"
#include "core/GeneralErrorHandler.h"
#include "db/LecturaSegura.h"
#include "db/NvkDBUtils.h"
#include "forms/ActionButton.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"
#include "platform/Prompts.h"
#include "support/DebugGrid.h"
#include "support/ElidedLabel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

const QString SqlFilter = QStringLiteral("Archivos SQL (*.SQL)");

// Text read from a file: UTF-8, or the Windows machines' 8-bit text when it is not valid UTF-8.
QString decodeText(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the file count as an error too, since no
    // further call will complete it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // One invalid sequence sends the whole file to Latin-1, where each byte is a character and
    // nothing can fail. The bytes 61 F1 6F are not valid UTF-8, because F1 needs continuation
    // bytes after it, so they are read as "año".
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

TFrmQryBrowser::TFrmQryBrowser(QWidget *Owner)
    : QDialog(Owner),
      ZQuery_(new TNVKZQuery(this)),
      cboConnection_(new QComboBox(this)),
      lblServidor_(new TElidedLabel(QStringLiteral("lblServidor"), this)),
      lblBD_(new TElidedLabel(QStringLiteral("lblBD"), this)),
      memQry_(new QPlainTextEdit(this)),
      btnEjecutar_(new QPushButton(this)),
      grid_(new TDebugGrid(QStringLiteral("dbtvQuery"), this)),
      chkReadOnly_(new QCheckBox(QStringLiteral("&Read Only"), this)),
      lblRegistrosAfectados_(new QLabel(this)),
      btnCerrar_(new QPushButton(QStringLiteral("&Cerrar"), this)),
      actEjecutar_(new QAction(QStringLiteral("&Ejecutar"), this)),
      actGuardar_(new QAction(QStringLiteral("&Guardar"), this)),
      actCargar_(new QAction(QStringLiteral("C&argar"), this)),
      actCopiar_(new QAction(QStringLiteral("Co&piar a portapapeles"), this))
{
    setObjectName(QStringLiteral("FrmQryBrowser"));
    setWindowTitle(QStringLiteral("Query Browser"));
    ZQuery_->setObjectName(QStringLiteral("ZQuery"));
    ZQuery_->setTag(3);

    cboConnection_->setObjectName(QStringLiteral("cboConnection"));
    cboConnection_->setMinimumWidth(200);
    memQry_->setObjectName(QStringLiteral("memQry"));
    memQry_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memQry_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The editor handles Enter itself, so Ctrl+Enter has to be caught in eventFilter before it
    // gets there.
    memQry_->installEventFilter(this);
    memQry_->setContextMenuPolicy(Qt::ActionsContextMenu);
    memQry_->addActions({actGuardar_, actCargar_, actCopiar_});
    btnEjecutar_->setObjectName(QStringLiteral("btnEjecutar"));
    LinkButtonToAction(btnEjecutar_, actEjecutar_);
    chkReadOnly_->setObjectName(QStringLiteral("chkReadOnly"));
    // Set before the toggled signal is connected, so no handler runs; the grid starts out
    // read-only by itself, so the two agree.
    chkReadOnly_->setChecked(true);
    lblRegistrosAfectados_->setObjectName(QStringLiteral("lblRegistrosAfectados"));
    btnCerrar_->setObjectName(QStringLiteral("btnCerrar"));
    for (QPushButton *button : {btnEjecutar_, btnCerrar_}) {
        // In a dialog, Enter presses an auto-default button. Without this, Enter in another
        // control could run the query or close the window.
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }

    actEjecutar_->setObjectName(QStringLiteral("actEjecutar"));
    actEjecutar_->setShortcut(Qt::Key_F9);
    actEjecutar_->setToolTip(QStringLiteral("Ejecutar (F9, Ctrl+Enter)"));
    // A shortcut works through the widget its action belongs to. Adding the action to the dialog
    // makes F9 work wherever the focus is in the window.
    addAction(actEjecutar_);
    actGuardar_->setObjectName(QStringLiteral("actGuardar"));
    actCargar_->setObjectName(QStringLiteral("actCargar"));
    actCopiar_->setObjectName(QStringLiteral("actCopiar"));

    // Connection and its server above; editor and "Ejecutar" over the grid (the split can be moved);
    // "Read Only", the result and "Cerrar" below.
    auto *top = new QHBoxLayout;
    top->addWidget(cboConnection_);
    top->addSpacing(12);
    top->addWidget(lblServidor_);
    top->addSpacing(24);
    top->addWidget(lblBD_, 1);

    auto *editorPane = new QWidget(this);
    auto *editorRow = new QHBoxLayout(editorPane);
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->addWidget(memQry_, 1);
    auto *buttonColumn = new QVBoxLayout;
    buttonColumn->addWidget(btnEjecutar_);
    buttonColumn->addStretch(1);
    editorRow->addLayout(buttonColumn);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splQuery"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(editorPane);
    splitter->addWidget(grid_);
    // When the window grows, the extra height goes to the grid and the editor keeps its own.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({150, 330});

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkReadOnly_);
    bottom->addSpacing(16);
    bottom->addWidget(lblRegistrosAfectados_, 1);
    bottom->addWidget(btnCerrar_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    resize(880, 600);

    connectAction(actEjecutar_, &QAction::triggered, this, &TFrmQryBrowser::actEjecutarExecute);
    connectAction(actGuardar_, &QAction::triggered, this, &TFrmQryBrowser::actGuardarExecute);
    connectAction(actCargar_, &QAction::triggered, this, &TFrmQryBrowser::actCargarExecute);
    connectAction(actCopiar_, &QAction::triggered, this, &TFrmQryBrowser::actCopiarExecute);
    connectAction(btnCerrar_, &QPushButton::clicked, this, [this] { reject(); });
    connect(chkReadOnly_, &QCheckBox::toggled, this, &TFrmQryBrowser::chkReadOnlyClick);
    connect(grid_, &TDebugGrid::headerClicked, this, &TFrmQryBrowser::ShowFieldType);
    connect(cboConnection_, &QComboBox::currentIndexChanged, this, &TFrmQryBrowser::cboConnectionChange);

    if (NvkConnection *connection = DefaultConnection())
        AddConnection(connection);
    // Adding the first item to an empty combo box already selects it, so this line mostly states
    // the rule: the first connection, or -1 when there is none.
    cboConnection_->setCurrentIndex(cboConnection_->count() > 0 ? 0 : -1);
    // Called directly because an empty list raises no change signal, and the server and database
    // labels would then lack even their captions.
    cboConnectionChange();
}

TFrmQryBrowser::~TFrmQryBrowser() = default;

void TFrmQryBrowser::AddConnection(NvkConnection *Connection)
{
    // The pointer is the identity, so two connections with the same name can both be listed. It is
    // stored as QObject * because the destroyed signal hands over that type, and the lookup there
    // must compare like with like.
    if (!Connection || cboConnection_->findData(QVariant::fromValue<QObject *>(Connection)) >= 0)
        return;
    cboConnection_->addItem(Connection->objectName(), QVariant::fromValue<QObject *>(Connection));
    // A connection that goes away leaves the list.
    connect(Connection, &QObject::destroyed, this, [this](QObject *gone) {
        // Only the address is used here; by now the object is no longer a whole NvkConnection.
        // Removing the chosen entry moves the chooser to another one or to none, and
        // cboConnectionChange then gives the query that choice.
        const int index = cboConnection_->findData(QVariant::fromValue(gone));
        if (index >= 0)
            cboConnection_->removeItem(index);
    });
}

void TFrmQryBrowser::SelectConnection(NvkConnection *Connection)
{
    // A connection that was not added first, or a null one, is not found, and the current choice
    // stays as it is.
    const int index = cboConnection_->findData(QVariant::fromValue<QObject *>(Connection));
    if (index >= 0)
        cboConnection_->setCurrentIndex(index);
}

NvkConnection *TFrmQryBrowser::SelectedConnection() const
{
    // With nothing chosen the data is an invalid variant, which yields a null pointer, and the
    // cast passes it on. Callers must expect null.
    return qobject_cast<NvkConnection *>(cboConnection_->currentData().value<QObject *>());
}

void TFrmQryBrowser::cboConnectionChange()
{
    NvkConnection *connection = SelectedConnection();
    // Read before the connection is replaced, because the question is whether the query was open
    // on the old one.
    const bool wasOpen = ZQuery_->isActive();
    ZQuery_->setConnection(connection);
    lblServidor_->SetFullText(QStringLiteral("Servidor: ") + (connection ? connection->hostName() : QString()));
    lblBD_->SetFullText(QStringLiteral("BD: ") + (connection ? connection->database() : QString()));
    // Choosing an entry does not connect it: the query is reopened only when it was open and the
    // new connection is already up. OpenQuery reports its own errors, so its result is not needed.
    if (!wasOpen || !connection || !connection->connected())
        return;
    OpenQuery();
}

bool TFrmQryBrowser::OpenQuery()
{
    try {
        // Declared inside the try block, so it is destroyed before a handler runs and the messages
        // appear after the wait has ended.
        CursorEsperaPrincipal espera;
        // The opening is passed in as a function so that it takes place inside EjecutaSoloLectura.
        // Opening the query outside that call would lose the read-only transaction.
        if (chkReadOnly_->isChecked())
            EjecutaSoloLectura(SelectedConnection(), ZQuery_->sql(), [this] { ZQuery_->open(); });
        else
            ZQuery_->open();
        return true;
    } catch (const ELecturaRechazada &refusal) {
        // A refusal gets its own handler, placed before the general one, so that the user is told
        // how to go on instead of seeing a plain error.
        ShowReadOnlyRefusal(refusal.message());
    } catch (const std::exception &error) {
        ShowException(error);
    }
    return false;
}

// Only the grid reacts at once. Running and reopening read the box at that moment, so a change
// applies from the next run and leaves the rows on view alone.
void TFrmQryBrowser::chkReadOnlyClick() { grid_->SetReadOnly(chkReadOnly_->isChecked()); }

bool TFrmQryBrowser::OpensResultSet(const QString &Text)
{
    // Only the beginning counts: "  show tables" gives true, while "UPDATE t" and a text that
    // opens with a comment give false and are handled as statements.
    const QString trimmed = Text.trimmed();
    return trimmed.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
           || trimmed.startsWith(QLatin1String("SHOW"), Qt::CaseInsensitive);
}

bool TFrmQryBrowser::IsReadingStatement(const QString &Text)
{
    // The text can fail in two ways, and only MotivoNoLectura supplies a reason. For a wrong
    // beginning it may find nothing to say, which is why actEjecutarExecute has a text of its own
    // ready.
    return OpensResultSet(Text) && MotivoNoLectura(Text).isEmpty();
}

// Reason is placed inside the message and a full stop is added after it, so it should come without
// one.
void TFrmQryBrowser::ShowReadOnlyRefusal(const QString &Reason)
{
    Prompts::messageBox(Prompts::Icon::Warning, QString(),
                        QStringLiteral("Con \"Read Only\" marcado solo se ejecutan consultas (SELECT o SHOW) que "
                                       "no modifican datos.\r\n\r\n")
                            + Reason + QStringLiteral(".\r\n\r\nDesmarque \"Read Only\" para ejecutar este query."),
                        Prompts::Ok);
}

void TFrmQryBrowser::actEjecutarExecute()
{
    const QString text = memQry_->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    // The check comes before anything is cleared, so a refused text leaves the previous rows and
    // count on screen.
    if (chkReadOnly_->isChecked() && !IsReadingStatement(text)) {
        const QString reason = MotivoNoLectura(text);
        ShowReadOnlyRefusal(reason.isEmpty() ? QStringLiteral("Solo se permiten consultas SELECT o SHOW") : reason);
        return;
    }
    // The grid loses its columns while the query takes the new text.
    grid_->SetDataSet(nullptr);
    // The count belongs to the previous query; if the new one fails, no old number must remain
    // beside an empty grid.
    lblRegistrosAfectados_->clear();
    ZQuery_->setSQL(text);
    // With "Read Only" checked only the first branch can be reached, because IsReadingStatement
    // has already required OpensResultSet to be true for the same text.
    if (OpensResultSet(text))
        RunSelect();
    else
        RunStatement(SelectedConnection());
}

void TFrmQryBrowser::RunSelect()
{
    // OpenQuery has already shown the error. The grid stays empty and the label blank, as
    // actEjecutarExecute left them.
    if (!OpenQuery())
        return;
    lblRegistrosAfectados_->setText(QString::number(ZQuery_->recordCount())
                                    + QStringLiteral(" registros encontrados."));
    // The grid gets the query only once it is open, so it can build its columns from the fields of
    // the new result.
    grid_->SetDataSet(ZQuery_);
}

void TFrmQryBrowser::RunStatement(NvkConnection *Connection)
{
    qint64 count = 0;
    try {
        // A missing connection is thrown, not reported on the spot, so that it reaches the user
        // through the same message as a failing statement.
        if (!Connection)
            throw EAssertionFailed(QStringLiteral("No se ha asignado la Conección"));
        CursorEsperaPrincipal espera;
        // The query object only lends its text here; it is not opened, and the count comes from
        // EjecutaSQL.
        count = EjecutaSQL(Connection, ZQuery_->sql());
    } catch (const Exception &error) {
        // Caught before std::exception because this type carries its message as a QString; for the
        // others, what() is converted from UTF-8 bytes.
        Prompts::showError(QStringLiteral("Error en la ejecucion del Query:\r\n\r\n") + error.message());
        return;
    } catch (const std::exception &error) {
        Prompts::showError(QStringLiteral("Error en la ejecucion del Query:\r\n\r\n")
                           + QString::fromUtf8(error.what()));
        return;
    }
    lblRegistrosAfectados_->setText(QString::number(count) + QStringLiteral(" registros afectados."));
    Prompts::showMessage(QStringLiteral("Query ejecutado, se afectaron ") + QString::number(count)
                         + QStringLiteral(" registros."));
}

void TFrmQryBrowser::ShowFieldType(int Column) { Prompts::showMessage(grid_->FieldTypeName(Column)); }

void TFrmQryBrowser::actGuardarExecute()
{
    const QString fileName = Prompts::handler().chooseSaveFile(
        QStringLiteral("Guardar query"), AppContext::recordsDir(), SqlFilter, QStringLiteral(".sql"));
    if (fileName.isEmpty())
        return;
    // Lines end in CR LF, as the Windows machines write them.
    QString text = memQry_->toPlainText();
    // The editor's plain text separates lines with a bare LF, so no CR can be doubled: "a\nb"
    // becomes "a\r\nb".
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    // The steps stop at the first failure, and errorString() then describes that one.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        Prompts::showError(QStringLiteral("No fue posible guardar el archivo ") + fileName + QStringLiteral("\r\n")
                           + file.errorString());
}

void TFrmQryBrowser::actCargarExecute()
{
    const QString fileName =
        Prompts::handler().chooseOpenFile(QStringLiteral("Cargar query"), AppContext::recordsDir(), SqlFilter);
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Prompts::showError(QStringLiteral("No fue posible leer el archivo ") + fileName + QStringLiteral("\r\n")
                           + file.errorString());
        return;
    }
    QString text = decodeText(file.readAll());
    // Undoes the line ends that actGuardarExecute writes, so a text that is saved and loaded comes
    // back the same.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Replaces the whole text and resets the editor's undo history. Nothing is run.
    memQry_->setPlainText(text);
}

void TFrmQryBrowser::actCopiarExecute() { QGuiApplication::clipboard()->setText(memQry_->toPlainText()); }

bool TFrmQryBrowser::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Enter in the editor runs the query instead of breaking the line.
    if (watched == memQry_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return is the main key and Enter the one on the keypad. The modifier is tested as a bit,
        // so Ctrl+Shift+Enter works as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
            actEjecutarExecute();
            // Returning true ends the event here; otherwise the editor would also handle the key.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Runs the developer tools as a modal window and hands its result code back to the form that
 * opened it. RegistraHerramientasDesarrollador installs MuestraHerramientasDesarrollador as the
 * opener; that function builds the window, tells it which form and which second source to inspect,
 * and calls exec. The query browser and the data set viewer leave the window open, while the grid
 * reset, the debug switch and closing end it through done with a code. The grid reset itself is
 * left to whoever receives that code.
 */
#include "support/DebugFrm.h"

#include "core/ActionHandler.h"
#include "core/nvkDebugUtils.h"
#include "db/NvkDBUtils.h"
#include "forms/DebugToolsLauncher.h"
#include "platform/Prompts.h"
#include "support/QryBrowserFrm.h"
#include "support/ViewDatasetFrm.h"

#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Warning = QStringLiteral(
    "P E L I G R O - - - - P E L I G R O - - - - P E L I G R O\r\n\r\n"
    "Estra es una herramienta que debe de ser utilizada única y exclusivamente por los "
    "desarrolladores de Soluciones Norvik y puede inutilizar totalmente el sistema.\r\n\r\n"
    "Si usted no pertenece a Soluciones presione inmediatamente el botón\r\n\r\n"
    "CANCELAR\r\n\r\n"
    "para regresar al sistema de manera segura.\r\n\r\n"
    "Gracias.");

// Read once, when the window is built. It cannot go stale through the button, because switching
// the mode closes the window.
QString debugToggleCaption()
{
    return IsDebugMode() ? QStringLiteral("Desactivar &modo debug") : QStringLiteral("Activar &modo debug");
}

}  // namespace

TFrmDebug::TFrmDebug(QWidget *Owner)
    : QDialog(Owner),
      btnQueryBrowser_(new QPushButton(QStringLiteral("&Query Browser"), this)),
      btnVerDataset_(new QPushButton(QStringLiteral("Ver &dataset de la forma"), this)),
      btnResetGrid_(new QPushButton(QStringLiteral("&Resetear Ini de propiedades de grid"), this)),
      btnModoDebug_(new QPushButton(debugToggleCaption(), this)),
      btnCerrar_(new QPushButton(QStringLiteral("&Cerrar"), this))
{
    setObjectName(QStringLiteral("FrmDebug"));
    setWindowTitle(QStringLiteral("P E L I G R O - - - P E L I G R O"));
    btnQueryBrowser_->setObjectName(QStringLiteral("btnQueryBrowser"));
    btnVerDataset_->setObjectName(QStringLiteral("btnVerDataset"));
    btnResetGrid_->setObjectName(QStringLiteral("btnResetGrid"));
    btnModoDebug_->setObjectName(QStringLiteral("btnModoDebug"));
    btnCerrar_->setObjectName(QStringLiteral("btnCerrar"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    const QList<QPushButton *> buttons{btnQueryBrowser_, btnVerDataset_, btnResetGrid_, btnModoDebug_, btnCerrar_};
    // One width for all, with room around the longest caption and for the window's own caption.
    int width = 300;
    // A caption with a hint of 280 asks for 320 and widens all the buttons; one of 200 asks for
    // 240 and the 300 stays.
    for (QPushButton *button : buttons)
        width = qMax(width, button->sizeHint().width() + 40);
    for (QPushButton *button : buttons) {
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // one of them.
        button->setAutoDefault(false);
        button->setMinimumSize(width, 30);
        layout->addWidget(button);
    }
    // The border is fixed.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Stays disabled until SetInspectedForm receives a form.
    btnVerDataset_->setEnabled(false);

    connectAction(btnQueryBrowser_, &QPushButton::clicked, this, &TFrmDebug::btnQueryBrowserClick);
    connectAction(btnVerDataset_, &QPushButton::clicked, this, &TFrmDebug::btnVerDatasetClick);
    connectAction(btnResetGrid_, &QPushButton::clicked, this, &TFrmDebug::btnResetGridClick);
    connectAction(btnModoDebug_, &QPushButton::clicked, this, &TFrmDebug::btnModoDebugClick);
    // Goes through the override of reject, so the button ends with the same code as Escape.
    connectAction(btnCerrar_, &QPushButton::clicked, this, [this] { reject(); });
}

void TFrmDebug::SetInspectedForm(QWidget *Form)
{
    // Held through a QPointer, which turns null if the form is destroyed; the click handlers
    // therefore test it again instead of relying on the button's state.
    inspectedForm_ = Form;
    btnVerDataset_->setEnabled(Form != nullptr);
}

void TFrmDebug::SetSecondSource(QObject *Source) { secondSource_ = Source; }

// Any answer other than Ok counts as a refusal, including closing the message.
bool TFrmDebug::WarningAccepted() const
{
    return Prompts::messageBox(Prompts::Icon::Error, QString(), Warning, Prompts::Ok | Prompts::Cancel)
           == Prompts::mrOk;
}

int TFrmDebug::exec()
{
    if (!IsDebugMode() && !WarningAccepted()) {
        // The dialog has not been shown at this point; storing the code keeps result() in line
        // with the returned value.
        setResult(Prompts::mrCancel);
        return Prompts::mrCancel;
    }
    return QDialog::exec();
}

// QDialog's own reject would finish with its Rejected code instead of the mrCancel that callers
// receive here.
void TFrmDebug::reject() { done(Prompts::mrCancel); }

void TFrmDebug::btnQueryBrowserClick()
{
    TFrmQryBrowser browser(this);
    if (inspectedForm_) {
        // Searches nested children too and offers just the connections that are open. Without an
        // inspected form the browser still opens, with no connection added from here.
        const QList<NvkConnection *> connections = inspectedForm_->findChildren<NvkConnection *>();
        for (NvkConnection *connection : connections) {
            if (connection->connected())
                browser.AddConnection(connection);
        }
    }
    browser.exec();
}

void TFrmDebug::btnVerDatasetClick()
{
    if (inspectedForm_)
        TFrmViewDataset::ShowModeless(inspectedForm_, secondSource_);
}

void TFrmDebug::btnResetGridClick() { done(mrResetGridLayouts); }

// The mode is switched first and the window then closes with mrNone, so the next opening builds
// the caption, and decides about the warning, from the new mode.
void TFrmDebug::btnModoDebugClick()
{
    SetDebugMode(!IsDebugMode());
    done(Prompts::mrNone);
}

// CallingForm may be null: the window then has no parent, and the data set button stays disabled.
// Otherwise it is used again after exec, so it must outlive the modal run. The default connection
// counts as a second source only if it has a parent object.
int MuestraHerramientasDesarrollador(QWidget *CallingForm)
{
    // Above the calling window, which it inspects.
    TFrmDebug form(CallingForm ? CallingForm->window() : nullptr);
    if (NvkConnection *connection = DefaultConnection(); connection && connection->parent())
        form.SetSecondSource(connection->parent());
    form.SetInspectedForm(CallingForm);
    const int result = form.exec();
    // The calling window gets the focus back at once: a key combination that opened the tools is still
    // travelling up that window, which must see it as already handled.
    if (QWidget *window = CallingForm ? CallingForm->window() : nullptr; window && window->isVisible())
        QApplication::setActiveWindow(window);
    return result;
}

void RegistraHerramientasDesarrollador() { SetDebugToolsOpener(&MuestraHerramientasDesarrollador); }

/*
 * Runs an OK/Cancel dialog through two actions: the buttons, Escape and a window-manager close
 * lead to actOKExecute or actCancelExecute, which ask the virtual hooks before calling done(). OK
 * has to pass Validate and then BeforeAccept; Cancel asks BeforeCancel alone. The default hooks
 * let both through, so a derived dialog overrides just the checks it needs.
 */
#include "forms/OkCancelFrm.h"

#include "core/ActionHandler.h"
#include "core/NvkStrings.h"
#include "forms/ActionButton.h"
#include "forms/PanelButton.h"
#include "platform/Prompts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

TFrmOKCancel::TFrmOKCancel(Creation creation, QWidget *Owner)
    : TFrmBtnPanel(creation, Owner),
      actOK_(new QAction(this)),
      actCancel_(new QAction(this)),
      buttonLayout_(new QHBoxLayout(pnlBotones())),
      btnAceptar_(panelButton(QStringLiteral("btnAceptar"), pnlBotones())),
      btnCancelar_(panelButton(QStringLiteral("btnCancelar"), pnlBotones()))
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);  // no border icons
    actOK_->setObjectName(QStringLiteral("actOK"));
    actCancel_->setObjectName(QStringLiteral("actCancel"));
    connectAction(actOK_, &QAction::triggered, this, &TFrmOKCancel::actOKExecute);
    connectAction(actCancel_, &QAction::triggered, this, &TFrmOKCancel::actCancelExecute);
    LinkButtonToAction(btnAceptar_, actOK_);
    LinkButtonToAction(btnCancelar_, actCancel_);

    // 81 x 28 at the bottom right; OK sits 87 pixels left of Cancel, and takes its place when Cancel is
    // hidden.
    buttonLayout_->setContentsMargins(8, 6, 8, 7);
    buttonLayout_->setSpacing(6);
    // The stretch takes up the spare width, which keeps the buttons at the right edge.
    buttonLayout_->addStretch(1);
    buttonLayout_->addWidget(btnAceptar_, 0, Qt::AlignBottom);
    buttonLayout_->addWidget(btnCancelar_, 0, Qt::AlignBottom);
}

void TFrmOKCancel::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    actOK_->setText(tr("&Aceptar"));
    actCancel_->setText(tr("&Cancelar"));
}

void TFrmOKCancel::BeforeAccept(bool &) {}

void TFrmOKCancel::BeforeCancel(bool &) {}

QString TFrmOKCancel::AcceptErrorHeading() const
{
    return QStringLiteral("No es posible aceptar por las siguientes causas:");
}

bool TFrmOKCancel::Validate(QStringList &) { return true; }

// BeforeAccept runs after a successful Validate, so an override can rely on validated input. A
// refusal by BeforeAccept shows no message here; it has to tell the user itself.
void TFrmOKCancel::actOKExecute()
{
    QStringList reasons;
    if (Validate(reasons)) {
        bool canClose = true;
        BeforeAccept(canClose);
        if (canClose)
            done(Prompts::mrOk);
    } else if (!reasons.isEmpty()) {
        Prompts::showError(AcceptErrorHeading() + QStringLiteral("\r\n\r\n") + FormatErrorList(reasons));
    }
}

void TFrmOKCancel::actCancelExecute()
{
    bool canClose = true;
    BeforeCancel(canClose);
    if (canClose)
        done(Prompts::mrCancel);
}

// Triggers the action instead of closing directly, so BeforeCancel is still asked and can keep the
// dialog open.
void TFrmOKCancel::reject() { actCancel_->trigger(); }

void TFrmOKCancel::keyPressEvent(QKeyEvent *event)
{
    // Escape is the cancel button's key: it works while that button is there to press.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (btnCancelar_->isVisible() && btnCancelar_->isEnabled())
            btnCancelar_->click();
        // The key is used up even when the button is hidden or disabled: passed on, Escape would
        // reach QDialog's own handling, which calls reject() and so would cancel anyway.
        return;
    }
    TFrmBtnPanel::keyPressEvent(event);
}

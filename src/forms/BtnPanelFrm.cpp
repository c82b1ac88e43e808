/*
 * Adds one white panel with rounded corners and a border above the button strip of the base form.
 * With stretch 1 it takes the height that the strip, fixed at 41, leaves free, so it grows with
 * the window.
 */
#include "forms/BtnPanelFrm.h"

#include "forms/CoolPanel.h"

TFrmBtnPanel::TFrmBtnPanel(Creation creation, QWidget *Owner)
    : TFrmBtnPanelBase(creation, Owner),
      pnlMain_(new TCoolPanel(this))
{
    pnlMain_->setObjectName(QStringLiteral("pnlMain"));
    pnlMain_->SetPanelStyle(TCoolPanel::psRised);
    pnlMain_->SetColor(Qt::white);
    pnlMain_->SetBackgroundColor(QColor(210, 210, 210));
    pnlMain_->SetBorderColor(QColor(128, 128, 128));
    pnlMain_->SetBorderArc(20);
    pnlMain_->SetRoundedCorners(TCoolPanel::ckNW | TCoolPanel::ckNE | TCoolPanel::ckSW | TCoolPanel::ckSE);
    pnlMain_->SetDrawnSides(TCoolPanel::skTop | TCoolPanel::skBottom | TCoolPanel::skLeft | TCoolPanel::skRight);
    pnlMain_->SetDefaultBackgroundColor(true);
    InsertClientWidget(pnlMain_, 1);
}

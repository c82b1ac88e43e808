#pragma once
// TFrmBtnPanel: a button-panel form whose content sits on the rounded main panel pnlMain, which fills the
// window above pnlBotones.

#include "forms/BtnPanelBaseFrm.h"

class TCoolPanel;

class TFrmBtnPanel : public TFrmBtnPanelBase {
    Q_OBJECT

public:
    TCoolPanel *pnlMain() const { return pnlMain_; }

protected:
    TFrmBtnPanel(Creation creation, QWidget *Owner);

private:
    TCoolPanel *pnlMain_;
};

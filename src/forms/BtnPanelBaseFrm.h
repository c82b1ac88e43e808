#pragma once
// TFrmBtnPanelBase: a base form with the grey button panel pnlBotones along the bottom and the hidden
// corner that opens the developer tools. Not resizable by default; centred on its owner.

#include "forms/BaseFrm.h"

class QVBoxLayout;

class TFrmBtnPanelBase : public TFrmBase {
    Q_OBJECT

public:
    QWidget *pnlBotones() const { return pnlBotones_; }

    // The hidden corner: a double click whose position (global coordinates), seen from pnlBotones, lies at
    // x <= 10 and y <= 10 opens the developer tools, at once in debug mode and otherwise after the access
    // code was given. Other panels may hand their double clicks here too.
    void pnlBotonesDblClick(const QPoint &GlobalPos);

protected:
    TFrmBtnPanelBase(Creation creation, QWidget *Owner);

    // Puts a control in the form's column above pnlBotones (after those inserted before it).
    void InsertClientWidget(QWidget *Widget, int Stretch = 0);
    // Lets the user resize the window (the base form keeps the size it is shown with).
    void SetSizeable(bool Value) { sizeable_ = Value; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *formLayout_;
    QWidget *pnlBotones_;
    bool sizeable_ = false;
};

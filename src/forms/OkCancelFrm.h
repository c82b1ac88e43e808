#pragma once
// TFrmOKCancel: a dialog with "&Aceptar" and "&Cancelar" at the bottom right of pnlBotones. Accepting
// first validates: the reasons gathered by Validate are shown in one error box and the dialog stays open.
// Escape runs Cancel.

#include "forms/BtnPanelFrm.h"

#include <QStringList>

class QAction;
class QHBoxLayout;
class QPushButton;

class TFrmOKCancel : public TFrmBtnPanel {
    Q_OBJECT

public:
    QAction *actOK() const { return actOK_; }
    QAction *actCancel() const { return actCancel_; }
    QPushButton *btnAceptar() const { return btnAceptar_; }
    QPushButton *btnCancelar() const { return btnCancelar_; }

    // Window-manager close: the same as Cancel.
    void reject() override;

protected:
    TFrmOKCancel(Creation creation, QWidget *Owner);

    // Last checks before closing with OK or Cancel; clearing CanClose keeps the dialog open.
    virtual void BeforeAccept(bool &CanClose);
    virtual void BeforeCancel(bool &CanClose);
    // First line of the box that lists the reasons why OK was refused.
    virtual QString AcceptErrorHeading() const;
    // Answers whether the dialog may be accepted; when not, the reasons to show go into Errors (an empty
    // list shows nothing).
    virtual bool Validate(QStringList &Errors);

    void FormCreate() override;
    void keyPressEvent(QKeyEvent *event) override;

    // The row of buttons on pnlBotones: a stretch, then btnAceptar and btnCancelar.
    QHBoxLayout *ButtonLayout() const { return buttonLayout_; }

private:
    void actOKExecute();
    void actCancelExecute();

    QAction *actOK_;
    QAction *actCancel_;
    QHBoxLayout *buttonLayout_;
    QPushButton *btnAceptar_;
    QPushButton *btnCancelar_;
};

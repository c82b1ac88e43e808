#pragma once
// TfrmConstancia: what the report window asks before writing a Constancia de transmisión: the advertiser,
// the order or contract number and the folder of the clips, under which the Constancia gets a folder of its
// own (whose name the dialog shows). It says which report and how many of its airings the Constancia lists.

#include "forms/OkCancelFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmConstancia : public TFrmOKCancel {
    Q_OBJECT

public:
    // Resumen: the report and the airings listed, one or two lines. Carpeta: the folder offered; Nombre: the
    // name of the Constancia's own folder.
    TfrmConstancia(Creation creation, QWidget *Owner, const QString &Resumen, const QString &Carpeta,
                   const QString &Nombre);

    QString Anunciante() const;
    QString Orden() const;
    QString Carpeta() const;

    QLineEdit *edAnunciante() const { return edAnunciante_; }
    QLineEdit *edOrden() const { return edOrden_; }
    QLineEdit *edCarpeta() const { return edCarpeta_; }
    QPushButton *btnCarpeta() const { return btnCarpeta_; }

protected:
    // The folder must exist.
    bool Validate(QStringList &Errors) override;
    QString AcceptErrorHeading() const override;

private:
    void btnCarpetaClick();
    void MuestraDestino();

    QString nombre_;
    QLabel *lblResumen_;
    QLineEdit *edAnunciante_;
    QLineEdit *edOrden_;
    QLineEdit *edCarpeta_;
    QPushButton *btnCarpeta_;
    QLabel *lblDestino_;
};

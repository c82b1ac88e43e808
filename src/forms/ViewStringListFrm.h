#pragma once
// TFrmViewStringList: the text list viewer (error lists and other long texts). A bold heading, the lines
// in a read-only memo that can be saved to a text file, OK and optionally Cancel.

#include "forms/OkCancelFrm.h"

class QLabel;
class QPlainTextEdit;

class TFrmViewStringList : public TFrmOKCancel {
    Q_OBJECT

public:
    TFrmViewStringList(Creation creation, QWidget *Owner);

    // Shows Texto (lines separated by "\r\n" or "\n") modally with that caption and heading; Cancel only
    // ConCancelar. Returns the modal result.
    static int Muestra(const QString &Titulo, const QString &Encabezado, bool ConCancelar, const QString &Texto);

    void SetContent(const QString &Titulo, const QString &Encabezado, bool ConCancelar, const QString &Texto);

    QLabel *lblPrompt() const { return lblPrompt_; }
    QPlainTextEdit *memStrings() const { return memStrings_; }
    QPushButton *btnGuardar() const { return btnGuardar_; }
    QAction *actGuardar() const { return actGuardar_; }

private:
    void actGuardarExecute();

    QLabel *lblPrompt_;
    QPlainTextEdit *memStrings_;
    QPushButton *btnGuardar_;
    QAction *actGuardar_;
};

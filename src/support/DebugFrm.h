#pragma once
// TFrmDebug: the developer tools window ("P E L I G R O ..."): the query browser, the data set viewer of
// the window it was opened from, the reset of that window's stored grid layouts and the debug-mode switch.
// Outside debug mode it first warns that it is meant for the program's developers only.

#include <QDialog>
#include <QPointer>

class QPushButton;

class TFrmDebug : public QDialog {
    Q_OBJECT

public:
    // Modal result of "Resetear Ini de propiedades de grid": the calling form resets its grid layouts.
    static constexpr int mrResetGridLayouts = 10;

    explicit TFrmDebug(QWidget *Owner);

    // The form the tools were opened from: its connections go to the query browser and its data sets to
    // the viewer.
    void SetInspectedForm(QWidget *Form);
    QWidget *InspectedForm() const { return inspectedForm_; }
    // The owner of the process-wide default connection, whose data sets the viewer lists too.
    void SetSecondSource(QObject *Source);
    QObject *SecondSource() const { return secondSource_; }

    // Outside debug mode shows the warning first; Cancel there closes at once with Cancel. Returns the
    // modal result: Cancel for "Cerrar", 10 for the grid reset, mrNone after switching debug mode.
    int exec() override;
    // Closing by the window manager or Escape gives Cancel.
    void reject() override;

    void btnQueryBrowserClick();
    void btnVerDatasetClick();
    void btnResetGridClick();
    void btnModoDebugClick();

    QPushButton *btnModoDebug() const { return btnModoDebug_; }

private:
    bool WarningAccepted() const;

    QPointer<QWidget> inspectedForm_;
    QPointer<QObject> secondSource_;
    QPushButton *btnQueryBrowser_;
    QPushButton *btnVerDataset_;
    QPushButton *btnResetGrid_;
    QPushButton *btnModoDebug_;
    QPushButton *btnCerrar_;
};

// Shows the developer tools modally for CallingForm and returns their modal result.
int MuestraHerramientasDesarrollador(QWidget *CallingForm);

// Makes ShowDebugTools open this window. main() calls it once at start.
void RegistraHerramientasDesarrollador();

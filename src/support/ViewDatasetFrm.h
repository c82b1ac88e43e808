#pragma once
// TFrmViewDataset: the developers' data set viewer. It lists the data sets of a form (those the form adds
// through AddDebugDataSets, then every data set found among its controls, named by the controls that hold
// it) and of a second source, and shows the chosen one in a grid with its SQL and connection. It never
// changes data while "Read Only" is checked; its filter hides rows in its own grid only.
//
// A modeless viewer frees itself when closed and closes when the form it shows is freed.

#include "db/DataSet.h"  // complete for the guarded pointer's inline conversion

#include <QDialog>
#include <QList>
#include <QPair>
#include <QPointer>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDebugGrid;
class TElidedLabel;

class TFrmViewDataset : public QDialog {
    Q_OBJECT

public:
    TFrmViewDataset(QWidget *Owner, bool Modeless);
    ~TFrmViewDataset() override;

    // A modeless viewer of Form's data sets and SecondSource's (prefixed with its name and "."), shown
    // and usable at once, also over a modal window (the developer tools) that is open.
    static TFrmViewDataset *ShowModeless(QWidget *Form, QObject *SecondSource);
    // The same viewer, modal over Owner; returns when it is closed.
    static int ShowModal(QWidget *Form, QObject *SecondSource, QWidget *Owner);

    // Lists the data sets of Form (replacing the list) and shows the only one when there is just one.
    void FillFromForm(QWidget *Form);
    // Adds the data sets of Source, each named Prefix + its name; data sets inside a control are named
    // Prefix + the control's name + "." + their name, and so on down.
    void AddDataSets(QObject *Source, const QString &Prefix);
    // Lists the data sets of a second source, prefixed with its name and ".".
    void AddSecondSource(QObject *Source);

    // Binds the grid, the check boxes, the SQL and the connection labels to Data (none: cleared).
    void ShowDataSet(DataSet *Data);
    DataSet *ShownDataSet() const { return shown_; }
    bool Modeless() const { return modeless_; }

    void btnNuevaVentanaClick();
    void actAbrirEnQryBrowserExecute();
    void actGuardarEnArchivoExecute();
    void actCopiarExecute();
    void actApplyBestFitExecute();
    void actColumnAutoWidthExecute();
    void actTipoDatoExecute();

    QComboBox *cboDebug() const { return cboDebug_; }
    TDebugGrid *dbtvDebug() const { return dbtvDebug_; }
    QPlainTextEdit *memSQL() const { return memSQL_; }
    QCheckBox *chkReadOnly() const { return chkReadOnly_; }
    QCheckBox *chkActive() const { return chkActive_; }
    QCheckBox *chkFiltered() const { return chkFiltered_; }
    QLineEdit *edFilter() const { return edFilter_; }

private:
    using Entry = QPair<QString, QPointer<DataSet>>;

    void AddEntry(const QString &Name, DataSet *Data);
    void RefreshChooser();
    void cboDebugChange();
    void chkReadOnlyClick();
    void chkActiveClick();
    void chkFilteredClick();
    void edFilterChange();
    void ApplyFilter();
    void ShowState();
    void ForgetDataSet(QObject *Gone);
    // Keeps a modeless viewer usable above the modal window open when it was shown, and above the next
    // one when that window goes.
    void FollowModalWindow();

    bool modeless_;
    QPointer<QWidget> form_;
    QPointer<QObject> secondSource_;
    QList<Entry> entries_;
    QPointer<DataSet> shown_;

    QComboBox *cboDebug_;
    TElidedLabel *lblConeccion_;
    TElidedLabel *lblServidor_;
    TElidedLabel *lblBD_;
    TDebugGrid *dbtvDebug_;
    QPlainTextEdit *memSQL_;
    QCheckBox *chkReadOnly_;
    QCheckBox *chkActive_;
    QCheckBox *chkFiltered_;
    QLineEdit *edFilter_;
    QPushButton *btnNuevaVentana_;
    QPushButton *btnCerrar_;
    QAction *actAbrirEnQryBrowser_;
    QAction *actGuardarEnArchivo_;
    QAction *actCopiar_;
    QAction *actApplyBestFit_;
    QAction *actColumnAutoWidth_;
    QAction *actTipoDato_;
};

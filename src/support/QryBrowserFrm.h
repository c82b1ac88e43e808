#pragma once
// TFrmQryBrowser: the developers' query browser. SQL typed in memQry runs with "Ejecutar" (F9, or
// Ctrl+Enter in the editor) on the connection chosen in cboConnection: a SELECT or SHOW opens its rows in
// the grid, anything else runs as a statement and reports the rows it affected. While "Read Only" is
// checked only statements that read run (see IsReadingStatement), inside a read-only transaction. The editor's text can
// be saved to and loaded from .sql files.

#include <QDialog>

class NvkConnection;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDebugGrid;
class TElidedLabel;
class TNVKZQuery;

class TFrmQryBrowser : public QDialog {
    Q_OBJECT

public:
    // Lists the process-wide default connection (when there is one) and chooses the first connection.
    explicit TFrmQryBrowser(QWidget *Owner);
    ~TFrmQryBrowser() override;

    // Adds a connection to the chooser, unless it is there already.
    void AddConnection(NvkConnection *Connection);
    // Chooses a listed connection.
    void SelectConnection(NvkConnection *Connection);
    NvkConnection *SelectedConnection() const;

    // "Ejecutar": runs the editor's text (see the class comment). Errors are shown, never thrown.
    void actEjecutarExecute();
    void actGuardarExecute();
    void actCargarExecute();
    void actCopiarExecute();

    // Whether Text, trimmed, begins with SELECT or SHOW (any case): such text opens the grid.
    static bool OpensResultSet(const QString &Text);
    // Whether Text passes the first gate of read-only mode: it opens the grid and MotivoNoLectura finds
    // nothing against it. Read-only mode runs nothing else, and what it runs goes through
    // EjecutaSoloLectura, so that the server refuses any change.
    static bool IsReadingStatement(const QString &Text);

    TNVKZQuery *ZQuery() const { return ZQuery_; }
    QComboBox *cboConnection() const { return cboConnection_; }
    QPlainTextEdit *memQry() const { return memQry_; }
    TDebugGrid *Grid() const { return grid_; }
    QCheckBox *chkReadOnly() const { return chkReadOnly_; }
    QLabel *lblRegistrosAfectados() const { return lblRegistrosAfectados_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cboConnectionChange();
    void chkReadOnlyClick();
    void ShowFieldType(int Column);
    void RunSelect();
    // Opens ZQuery (through EjecutaSoloLectura while "Read Only" is checked); errors and refusals are
    // shown. True when it opened.
    bool OpenQuery();
    void ShowReadOnlyRefusal(const QString &Reason);
    void RunStatement(NvkConnection *Connection);

    TNVKZQuery *ZQuery_;
    QComboBox *cboConnection_;
    TElidedLabel *lblServidor_;
    TElidedLabel *lblBD_;
    QPlainTextEdit *memQry_;
    QPushButton *btnEjecutar_;
    TDebugGrid *grid_;
    QCheckBox *chkReadOnly_;
    QLabel *lblRegistrosAfectados_;
    QPushButton *btnCerrar_;
    QAction *actEjecutar_;
    QAction *actGuardar_;
    QAction *actCargar_;
    QAction *actCopiar_;
};

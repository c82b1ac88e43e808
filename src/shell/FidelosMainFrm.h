#pragma once
// The main window: owns the connection to Config.db (published as the process-wide default connection)
// and the list of Estaciones, and embeds the report window as its only content, handing it both.

#include <QMainWindow>
#include <memory>

class NvkConnection;
class TNVKZQuery;
class TfrmFidelos;

class TFrmFidelosMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TFrmFidelosMain(QWidget *parent = nullptr);
    ~TFrmFidelosMain() override;

    TfrmFidelos *reportWindow() const { return reportWindow_; }
    TNVKZQuery *qryEstaciones() const { return qryEstaciones_; }

protected:
    // Refused while the report window is building a report: its rows are still loading. Stores the margin
    // seconds first; when that fails the user chooses between leaving without them and staying.
    void closeEvent(QCloseEvent *event) override;

private:
    void Create();
    // The margin of the INI file; 40 when the file cannot be read, after telling the user.
    int LeeSegundos();
    // True when the margin was stored or the user chose to leave without storing it.
    bool GuardaSegundos();
    // Brings an older Config.db up to this version (spot folder, legal identity, the spot library); a
    // Config.db that cannot take them keeps working without them.
    void ActualizaConfig();

    NvkConnection *dbConfig_;
    TNVKZQuery *qryEstaciones_;
    TfrmFidelos *reportWindow_ = nullptr;
};

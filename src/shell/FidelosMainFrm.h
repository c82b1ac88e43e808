#pragma once
// The main window: owns the connection to Config.db (published as the process-wide default connection)
// and the list of Estaciones, and embeds the report window as its only content. Everything the report
// window needs about an Estación it obtains through the callbacks below.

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

    // Callbacks handed to the report window.
    QString LeeRutaGrabex(int ID);
    QString LeeCabinaIP(int ID);
    QString LeeRutaGuardar(int ID);
    void GuardaRutaGuardar(int ID, const QString &Ruta);
    // Opens the Estaciones catalog modally and returns when it closes.
    void MuestraEstaciones();
    void CierraReporte(TfrmFidelos *Reporte);

protected:
    // Refused while the report window is building a report: its rows are still loading.
    void closeEvent(QCloseEvent *event) override;

private:
    void Create();
    QString LeeCampoEstacion(int ID, const QString &Column);

    NvkConnection *dbConfig_;
    TNVKZQuery *qryEstaciones_;
    TfrmFidelos *reportWindow_ = nullptr;
};

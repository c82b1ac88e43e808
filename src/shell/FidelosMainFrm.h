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
    // The Estación's folder of spot files; empty when Config.db could not take the column.
    QString LeeRutaAudios(int ID);
    void GuardaRutaGuardar(int ID, const QString &Ruta);
    // Opens the Estaciones catalog modally and returns when it closes.
    void MuestraEstaciones();
    // Closes the shell; false when it stays open (the margin could not be stored and the user chose to
    // stay), and the report window stays with it.
    bool CierraReporte(TfrmFidelos *Reporte);

protected:
    // Refused while the report window is building a report: its rows are still loading. Stores the margin
    // seconds first; when that fails the user chooses between leaving without them and staying.
    void closeEvent(QCloseEvent *event) override;

private:
    void Create();
    QString LeeCampoEstacion(int ID, const QString &Column);
    // The margin of the INI file; 40 when the file cannot be read, after telling the user.
    int LeeSegundos();
    // True when the margin was stored or the user chose to leave without storing it.
    bool GuardaSegundos();
    // Adds the column RutaAudios to an older Config.db; false when it is missing and cannot be added.
    bool AgregaRutaAudios();

    NvkConnection *dbConfig_;
    TNVKZQuery *qryEstaciones_;
    TfrmFidelos *reportWindow_ = nullptr;
    bool hayRutaAudios_ = false;
};

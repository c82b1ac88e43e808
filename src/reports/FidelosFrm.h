#pragma once
// The report window, the program's working surface: choose an Estación, a range of days, an optional key
// and the kinds of audio; "&Mostrar" lists what aired from the Estación's log server into memReporte.
// It never opens the configuration database: the shell hands it the list of Estaciones and callbacks.

#include "reports/ConsultaReporte.h"
#include "reports/ReportCallbacks.h"

#include <QHash>
#include <QWidget>
#include <memory>
#include <optional>

class DataSet;
class MemTable;
class NvkConnection;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;
class ReporteModel;

class TfrmFidelos : public QWidget {
    Q_OBJECT

public:
    TfrmFidelos(QWidget *owner, DataSet *Estaciones, ReportCallbacks callbacks, int Segundos);
    ~TfrmFidelos() override;

    // The ID of the Estación chosen in cbEstaciones; -1 when none is chosen.
    int EstacionActual() const;
    // The name shown in cbEstaciones (empty when none is chosen).
    QString NombreEstacion() const;
    // The margin in seconds before and after each clip (edSegundos).
    int Segundos() const;
    MemTable *memReporte() const { return memReporte_; }
    const ReportCallbacks &Callbacks() const { return callbacks_; }
    // Whether a report is being built (its actions refuse to start again meanwhile).
    bool Ocupado() const { return ocupado_; }

    // A new connection to the chosen Estación's log server, or none after telling the user why.
    std::unique_ptr<NvkConnection> ConectaServer();
    // Whether the rows shown were loaded for the Estación and filters chosen now (true before any load).
    // Otherwise the actions on the rows wait for "&Mostrar".
    bool Vigente() const;
    // Ticks (Valor 1) or clears (any other value) every row.
    void MarcaTodos(int Valor);

    void actMostrarExecute();
    void actGenerarArchivosExecute();
    // "Verificar al aire": checks that each ticked spot's own audio was heard in the recordings.
    void actVerificarAireExecute();
    ReporteModel *modelo() const { return modelo_; }
    // "Constancia": the Constancia de transmisión of the ticked rows, into a folder the user chooses.
    void actConstanciaExecute();
    // "Reproducir audio": the recording of the focused row's spot, in the clip review window.
    void Reproduciraudio1Click();
    void actSalirExecute();
    void actEstacionesExecute();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Ocupacion;  // marks the window busy for the length of a scope

    QWidget *CreaPanelSuperior();
    QWidget *CreaPanelInferior();
    void CreaRejilla();
    void LlenaEstaciones();
    void cbEstacionesPropertiesChange();
    void Fecha1Change();
    void Fecha2Change();
    void pickerChanged(QDateEdit *picker);
    void pickerFinished(QDateEdit *picker);
    void followPicker(QDateEdit *picker);
    void commitTypedDates();
    void CargaReporte(NvkConnection &Conexion, const ConsultaReporte::Origen &Origen);
    std::unique_ptr<NvkConnection> ConectaA(int Estacion);
    ConsultaReporte::Opciones OpcionesElegidas() const;
    QLabel *CreaAvisoVigencia();
    void ConectaVigencia();
    void RevisaVigencia();
    void ActualizaAcciones();
    // Whether memReporte holds the rows of a report (of cargado_).
    bool HayRenglones() const;
    // The recordings folder of the Estación the rows were loaded for.
    QString RutaGrabexCargada() const;
    void ActualizaPie();
    void AjustaColumnas();
    void pnlBotonesClick(const QPoint &posicion);
    void MarcaOcupado(bool ocupado);

    DataSet *Estaciones_;
    // What the rows of memReporte were loaded for: every action on them works with this Estación, and
    // the Constancia states it. None before the first load and once the rows are cleared.
    std::optional<ConsultaReporte::Origen> cargado_;
    ReportCallbacks callbacks_;
    MemTable *memReporte_;
    ReporteModel *modelo_;
    bool ocupado_ = false;
    bool cambiandoFechas_ = false;
    QDateEdit *pendingPicker_ = nullptr;           // changed while being typed into; the other follows when done
    QHash<QString, QString> referenciasManuales_;  // spot audio chosen by hand per key, for this run

    QComboBox *cbEstaciones_;
    QDateEdit *Fecha1_;
    QDateEdit *Fecha2_;
    QLineEdit *edClave_;
    QCheckBox *chkComerciales_;
    QCheckBox *chkOtrosAudios_;
    QCheckBox *chkLocuciones_;
    QLabel *lblVigencia_;
    QTableView *dbtvReportes_;
    QLabel *lblPie_;
    QWidget *pnlBotones_;
    QSpinBox *edSegundos_;
    QLabel *edRutaGrabex_;
    QAction *actMostrar_;
    QAction *actSalir_;
    QAction *actGenerarArchivos_;
    QAction *actVerificarAire_;
    QAction *actConstancia_;
    QAction *actEstaciones_;
    QMenu *mnuReproducirSpot_;
    QAction *Reproduciraudio1_;
};

#pragma once
// The report window, the program's working surface: choose an Estación, a range of days, an optional key
// and the kinds of audio; "&Mostrar" lists what aired from the Estación's log server into the loaded report,
// whose rows every action (clips, airing check, Constancia) then works on. The shell hands it the Config.db
// connection and the list of Estaciones; each Estación's settings are read from Config.db when a report of
// it is loaded.

#include "db/ConfigEstaciones.h"
#include "reports/ConsultaReporte.h"
#include "reports/ReporteCargado.h"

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
    // Config may be null (no Config.db): nothing can then be loaded.
    TfrmFidelos(QWidget *owner, NvkConnection *Config, DataSet *Estaciones, int Segundos);
    ~TfrmFidelos() override;

    // The ID of the Estación chosen in cbEstaciones; -1 when none is chosen.
    int EstacionActual() const;
    // The name shown in cbEstaciones (empty when none is chosen).
    QString NombreEstacion() const;
    // The margin in seconds before and after each clip (edSegundos).
    int Segundos() const;
    MemTable *memReporte() { return &reporte_.Filas(); }
    const ReporteCargado &Reporte() const { return reporte_; }
    // Whether a report is being built (its actions refuse to start again meanwhile).
    bool Ocupado() const { return ocupado_; }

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
    // Writes the advertiser's package of a Constancia the user picks.
    void actPaqueteAnuncianteExecute();
    // "Conciliar con pauta…": an order file reconciled with what the chosen Estación aired over the chosen
    // days (every key, loaded for it), in a window of its own. The row of buttons has no room left at the
    // window's smallest width, so the main window offers the action in its menu bar.
    void actConciliarExecute();
    QAction *actConciliar() const { return actConciliar_; }
    // "Archivo de grabaciones": the month of the chosen Estación's recordings as a calendar, the month of
    // the first day chosen.
    void actArchivoExecute();
    QAction *actArchivo() const { return actArchivo_; }
    // "Biblioteca de spots…": the spots' own audio the airing check compares with, in a window of its own
    // (offered in the main window's menu bar, as the reconciliation is).
    void actBibliotecaExecute();
    QAction *actBiblioteca() const { return actBiblioteca_; }
    // "Paquete para el anunciante…", offered in the main window's menu bar: the row of buttons below the
    // grid has no room for it at the window's smallest size.
    QAction *actPaqueteAnunciante() const { return actPaqueteAnunciante_; }
    // "Cambiar el audio de referencia…" on a row: another file for the row's key, in place of the one picked
    // while checking, and the key's checked rows checked again.
    void CambiarReferencia1Click();
    // "Reproducir audio": the recording of the focused row's spot, in the clip review window.
    void Reproduciraudio1Click();
    // Opens the review window on the chosen Estación's recording that holds Momento, proposing the clip of
    // DuracionMs from there when given.
    void AbreRevision(const ConfigEstaciones::AjustesEstacion &Estacion, const QString &NombreEstacion,
                      const QDateTime &Momento, std::optional<qint64> DuracionMs);
    void actSalirExecute();
    // "Manejo de estaciones": the Estaciones catalog, then the list of Estaciones read again.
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
    // Reads the list of Estaciones again from Config.db.
    void LeeEstaciones();
    // "&Mostrar" without an Estación: asks for one, or offers to define the first.
    void PideEstacion();
    void cbEstacionesPropertiesChange();
    void Fecha1Change();
    void Fecha2Change();
    void pickerChanged(QDateEdit *picker);
    void pickerFinished(QDateEdit *picker);
    void followPicker(QDateEdit *picker);
    void commitTypedDates();
    // The settings of an Estación in Config.db (empty without Config.db or Estación).
    ConfigEstaciones::AjustesEstacion AjustesDe(int Estacion) const;
    std::unique_ptr<NvkConnection> ConectaA(const QString &CabinaIP);
    // Checks on air the rows Alcance takes.
    void VerificaFilas(const ReporteCargado::Incluye &Alcance);
    // Forgets the rows and their airing checks.
    void DescartaReporte();
    ConsultaReporte::Opciones OpcionesElegidas() const;
    QLabel *CreaAvisoVigencia();
    void ConectaVigencia();
    void RevisaVigencia();
    void ActualizaAcciones();
    // Whether the loaded report holds rows.
    bool HayRenglones() const;
    void ActualizaPie();
    void AjustaColumnas();
    void pnlBotonesClick(const QPoint &posicion);
    void MarcaOcupado(bool ocupado);

    NvkConnection *config_;
    DataSet *Estaciones_;
    // The rows shown and what they were loaded for: every action on them works with that Estación, and
    // the Constancia states it.
    ReporteCargado reporte_;
    ReporteModel *modelo_;
    bool ocupado_ = false;
    bool cambiandoFechas_ = false;
    QDateEdit *pendingPicker_ = nullptr;  // changed while being typed into; the other follows when done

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
    QAction *actPaqueteAnunciante_;
    QAction *actConciliar_;
    QAction *actArchivo_;
    QAction *actBiblioteca_;
    QAction *actEstaciones_;
    QMenu *mnuReproducirSpot_;
    QAction *Reproduciraudio1_;
    QAction *CambiarReferencia1_;
};

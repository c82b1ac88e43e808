#pragma once
// The reconciliation of an order with what aired, as the report window shows it: one row per order line and
// day, coloured by its outcome; the totals of each line, order and advertiser; and the missing slots owed
// as make-goods. A double-click on a day lists its airings and what became of each. The table shown can be
// exported to CSV or to Excel and printed, and the advertiser's Constancia written with the order's figures.

#include "constancia/Constancia.h"
#include "db/ConfigEstaciones.h"
#include "pauta/Conciliacion.h"

#include <QDialog>

class QPrinter;
class QStandardItemModel;
class QTabWidget;
class QTableView;

class TfrmConciliacion : public QDialog {
    Q_OBJECT

public:
    // Ajustes: the Estación's settings, for the Constancia's identity and its record of issuing on the log
    // server; without them (id -1) the Constancia names the Estación only and is recorded in the journal.
    TfrmConciliacion(QWidget *owner, const QString &Estacion, ResultadoConciliacion Resultado,
                     ConfigEstaciones::AjustesEstacion Ajustes = {});

    const ResultadoConciliacion &Resultado() const { return resultado_; }

    // The table of the tab shown, written to Archivo.
    void ExportaCsv(const QString &Archivo) const;
    void ExportaXls(const QString &Archivo) const;
    void Imprime(QPrinter &Printer) const;
    // The Constancia of the airings of the order's keys over its days, with the section "Cumplimiento de
    // la pauta", written into a folder of its own under Carpeta (each airing with its clip there, when there
    // is one), and recorded; when it exists already the user is asked. Nullopt when the user cancelled;
    // the problems of the record go to Problemas.
    std::optional<ConstanciaEscrita> EscribeConstancia(const QString &Carpeta, QStringList &Problemas) const;

    // The airings of the line day in row Fila of the days' table, in a window of their own.
    void MuestraTransmisiones(int Fila);

private:
    void LlenaDias();
    void LlenaTotales();
    void LlenaFaltantes();
    QTableView *Tabla(QStandardItemModel *Modelo, const QString &Nombre);
    const QStandardItemModel *ModeloActual() const;
    QString TituloActual() const;
    void actExportarCsvExecute();
    void actExportarXlsExecute();
    void actImprimirExecute();
    void actConstanciaExecute();

    ResultadoConciliacion resultado_;
    QString estacion_;
    ConfigEstaciones::AjustesEstacion ajustes_;
    QTabWidget *tabs_;
    QStandardItemModel *dias_;
    QStandardItemModel *totales_;
    QStandardItemModel *faltantes_;
};

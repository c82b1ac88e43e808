#pragma once
// "Archivo de grabaciones": a month of one Estación's recordings at a glance, one row per day (its name in
// the first column) and one column per hour, each cell coloured by what its recording holds (present, short, missing,
// unreadable, overlapping, with dead air, not over yet), with a legend and the month's totals. A cell's tooltip gives
// its files and figures; a double-click (or Enter) opens the review window at that hour. The month is
// scanned when shown, behind the progress window with Cancelar; what was scanned before comes from the
// cache at once.

#include "recordings/MesArchivo.h"

#include <QDialog>
#include <functional>

class QDateEdit;
class QLabel;
class QTableWidget;

class TfrmArchivoGrabaciones : public QDialog {
    Q_OBJECT

public:
    // AbreRevision opens the review window at a moment of the Estación's archive.
    TfrmArchivoGrabaciones(QWidget *owner, const QString &Estacion, const QString &RutaGrabex, const QDate &Mes,
                           std::function<void(const QDateTime &)> AbreRevision);

    // Scans the month that holds Dia and shows it.
    void MuestraMes(const QDate &Dia);
    const MesArchivo &Mes() const { return mes_; }

    // The colour of an hour's cell, and the name of that colour in the legend.
    static QColor ColorDe(const HoraArchivo &Hora);

    // Opens the review window at the hour of the cell at Dia (from 0) and Hora.
    void AbreHora(int Dia, int Hora);

private:
    QWidget *CreaLeyenda();
    void Llena();
    QString TextoCelda(const HoraArchivo &Hora) const;

    QString estacion_;
    QString rutaGrabex_;
    std::function<void(const QDateTime &)> abreRevision_;
    MesArchivo mes_;
    QDateEdit *edMes_;
    QTableWidget *tblHoras_;
    QLabel *lblTotales_;
};

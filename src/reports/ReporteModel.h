#pragma once
// The report grid's model: the eight columns of the loaded report's rows, and the result of the airing
// check of each row that was checked ("Al aire", coloured by status). Only the check-box column is
// editable; a change is posted to the table at once.

#include "verify/VerificaAire.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <array>

class MemTable;
class ReporteCargado;

class ReporteModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Columna {
        Seleccionado,
        TipoAudio,
        Fecha,
        Clave,
        DurAire,
        Descripcion,
        Titulo,
        Fuente,
        Verificacion,
        NumColumnas
    };

    // The value a column is ordered by, where its text would order wrongly: the signed length in
    // milliseconds of Duración ("-00:00:06" before "00:00:05").
    static constexpr int RolValor = Qt::UserRole;

    explicit ReporteModel(ReporteCargado *Reporte, QObject *parent = nullptr);

    // The objectName of each column of the view ("dbtvReportesFecha", ...).
    static QString NombreColumna(int column);
    // The designed width of each column (0: the view's default).
    static int AnchoColumna(int column);
    // A typical widest value of the column (empty when any width will do).
    static QString MuestraColumna(int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The grid's incremental search (the first row on from start, wrapping, whose Clave or Título begins
    // with value) reads the table's stored text; every other search is the base class's.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Records the airing check of a row in the loaded report and shows it.
    void PonVerificacion(int row, const ResultadoVerificacion &Resultado);

private:
    static QString Campo(int column);
    QVariant Valor(int row, int column) const;
    int IndiceCampo(int column) const;
    void ConectaTabla();

    ReporteCargado *reporte_;
    QPointer<MemTable> memReporte_;                // the loaded report's rows
    mutable std::array<int, NumColumnas> campos_;  // field of each column in memReporte, as last found
};

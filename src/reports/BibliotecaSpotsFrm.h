#pragma once
// "Biblioteca de spots": the spots' own audio that the airing check compares with, one row per version of a
// key, for one Estación or for all. The user adds versions (file chooser, or files dropped on the window:
// on a row, for that row's key; elsewhere, for the key typed in "Clave"), plays one, renames it, ends its
// validity on a day, removes it, and fills the library from the Estación's spot folder by the files its log
// names (when the report window hands over an import).

#include "verify/BibliotecaSpots.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
struct VersionSpot;

class TfrmBibliotecaSpots : public QDialog {
    Q_OBJECT

public:
    // What the report window can import: the logged spots of its loaded report and the Estación's spot
    // folder, read when asked. Empty when nothing is loaded.
    using Importacion = std::function<BibliotecaSpots::Importacion(BibliotecaSpots &)>;

    // Estaciones: ID and name of each; Estacion the one chosen at first (-1: all).
    TfrmBibliotecaSpots(QWidget *owner, NvkConnection *Config, const QList<std::pair<int, QString>> &Estaciones,
                        int Estacion, Importacion Importa = {});

    // The rows shown, read again from Config.db.
    void Lee();
    // Adds each file as a version of Clave for the Estación chosen (all when none).
    void AgregaArchivos(const QStringList &Archivos, const QString &Clave);
    // The version of the row shown at Fila.
    qint64 IdDeFila(int Fila) const;

    void actAgregarExecute();
    void actReproducirExecute();
    void actRenombrarExecute();
    void actTerminarExecute();
    void actQuitarExecute();
    void actImportarExecute();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int EstacionElegida() const;
    // The version of the focused row; an error to the user and none when no row is focused.
    std::optional<VersionSpot> VersionActual() const;
    void Renombra(int Fila, const QString &Nombre);

    BibliotecaSpots biblioteca_;
    Importacion importa_;
    QList<VersionSpot> versiones_;  // the rows shown, in order
    bool llenando_ = false;         // the model is being filled: its changes are not the user's

    QComboBox *cbEstacion_;
    QLineEdit *edClave_;
    QDateEdit *edHasta_;
    QTableView *dbtvVersiones_;
    QStandardItemModel *modelo_;
    QPushButton *btnImportar_;
};

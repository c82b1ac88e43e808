#pragma once
// TFrmActualizaciones: the window that lists the published files newer than the installed ones and, when
// the user accepts, installs them. It lives only while the main shell closes (RevisaActualizacionesAlCerrar).

#include "forms/OkCancelFrm.h"
#include "updates/nvkActualizaciones.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class MemTable;
class QLabel;
class TNvkDBGrid;

class TFrmActualizaciones : public TFrmOKCancel {
    Q_OBJECT

public:
    // Registered (program name, major version) pairs, in registration order.
    using TProgramasVersiones = QList<QPair<QString, int>>;

    TFrmActualizaciones(Creation creation, QWidget *Owner);

    // Registers the pair and appends the files that need installing for it to the pending list. An empty
    // Programa stands for NombreProducto, a Version of -1 for VersionMayor.
    void AgregaPrograma(const QString &Programa, int Version);
    // Lists the pending files and shows the window modally when there is any; otherwise, with ReportNone,
    // says "No hay actualizaciones disponibles.", or why a catalogue could not be read when one could not.
    // An installed program (its files belong to the system's packages) asks the service nothing and
    // installs nothing; with ReportNone it says that the package manager updates it. Accepting
    // installs the updates of every registered program and offers the errors of all of them together at the end.
    void MuestraActualizaciones(bool ReportNone);

    // Installs every file of Programa and Version that needs it now (a fresh catalogue query) and returns
    // them with their error lines. Works in a private folder of its own; throws EInOutError when none can
    // be made, ENetworkError when the catalogue cannot be read. The progress window's "Cancelar" stops the running
    // download and leaves the rest.
    static void InstalaActualizaciones(const QString &Programa, int Version, TArchivosActualizacion &Files);

    const TProgramasVersiones &Programas() const { return programas_; }
    const TArchivosActualizacion &Pendientes() const { return pendientes_; }
    MemTable *memActualizaciones() const { return memActualizaciones_; }
    TNvkDBGrid *cxgActualizaciones() const { return cxgActualizaciones_; }
    QLabel *lblArchivos() const { return lblArchivos_; }
    QLabel *lblPregunta() const { return lblPregunta_; }

private:
    void LlenaTabla();
    // What "&Aceptar" leads to once the window has closed with OK.
    void InstalaProgramas();

    TProgramasVersiones programas_;
    TArchivosActualizacion pendientes_;
    QStringList fallas_;  // why a registered program's catalogue could not be read
    MemTable *memActualizaciones_;
    QLabel *lblArchivos_;
    TNvkDBGrid *cxgActualizaciones_;
    QLabel *lblPregunta_;
};

// The update check of the shell's close: this program and the maker's shared files ("norvik", 0). Does
// nothing, and asks nothing of the network, while no update service address is configured.
void RevisaActualizacionesAlCerrar();

#pragma once
// Cutting one fidelo for every ticked row of a report, into one folder the user chooses, with the same
// margin before and after each spot; every problem is gathered and shown once at the end, with the ticked
// spots whose airing check did not verify them.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

struct SpotDelReporte {
    bool seleccionado = false;
    QDateTime fecha;       // the spot's start
    qint64 duracionMs = 0; // its aired length (0 when unknown)
    QString avisoAire;     // checked on air and not verified: its line in the summary; empty otherwise
};

// What the batch reads from the report window.
struct LoteFidelos {
    bool reporteVacio = true;
    QList<SpotDelReporte> filas;  // the rows the grid shows, in its order
    QString nombreEstacion;
    QString rutaGrabex;
    QString rutaGuardar;
    std::function<void(const QString &)> guardaRutaGuardar;  // stores the chosen folder at once
    std::function<int()> margen;                              // read again for every clip
};

// The clip file of a spot before the recording's extension is applied: folder + Estación + "_" +
// yyyyMMdd_HHmmss + ".m4a".
QString NombreFidelo(const QString &Carpeta, const QString &NombreEstacion, const QDateTime &Fecha);

// Runs the whole batch, progress window and summary message included.
void GeneraFidelos(const LoteFidelos &Lote);

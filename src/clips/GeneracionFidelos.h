#pragma once
// Cutting one fidelo for every ticked row of a report, into one folder the user chooses, with the same
// margin before and after each spot; every problem is gathered and shown once at the end, with the clips
// skipped because their file was there already and the ticked spots whose airing check did not verify them.

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

class DestinoFidelos;

struct SpotDelReporte {
    bool seleccionado = false;
    QDateTime fecha;        // the spot's start
    qint64 duracionMs = 0;  // its aired length, signed (0 when unknown); no clip unless it is positive
    QString avisoAire;      // checked on air and not verified: its line in the summary; empty otherwise
};

// What the batch reads from the report window.
struct LoteFidelos {
    bool reporteVacio = true;
    QList<SpotDelReporte> filas;  // the rows the grid shows, in its order
    QString nombreEstacion;
    QString rutaGrabex;
    QString rutaGuardar;
    std::function<void(const QString &)> guardaRutaGuardar;  // stores the chosen folder at once
    std::function<int()> margen;                             // read again for every clip
};

// The clip file of a spot before the recording's extension is applied: folder + Estación + "_" +
// yyyyMMdd_HHmmss + ".m4a".
QString NombreFidelo(const QString &Carpeta, const QString &NombreEstacion, const QDateTime &Fecha);

// The checks made before a folder is asked for: a report with rows, the archive folder, rows shown, a
// ticked row and the month folders of the spots. False when the batch cannot start, the reasons in Errores; RutaGrabex
// gets the archive folder with its trailing "/".
bool RevisaLote(const LoteFidelos &Lote, QString &RutaGrabex, QStringList &Errores);

// The ticked rows whose clip can be cut: those with a positive length.
QList<SpotDelReporte> SpotsACortar(const LoteFidelos &Lote);

// How the clip of one ticked row ended.
struct FideloCortado {
    SpotDelReporte spot;
    QString archivo;       // the clip file, with the recording's extension (the file already there when skipped)
    QStringList errores;   // what went wrong with this clip; empty when it was cut or skipped
    bool omitido = false;  // not cut: its file was in the folder and the rule says to skip it
};

// Cuts the clip of every ticked row, in order, into Carpeta, with the shared progress (cancelable, read
// before each row). Destino gives each clip its file (or skips it). A row whose length is not positive
// gets no clip and a line of its own. Every clip's messages go into Errores once; AlCortar hears of each
// clip as it ends. The archive at RutaGrabex is indexed and the cutting settings are read once, for the
// whole batch. True when the progress was cancelled before the last ticked row.
bool CortaFidelos(const LoteFidelos &Lote, const QString &RutaGrabex, const QString &Carpeta, DestinoFidelos &Destino,
                  QStringList &Errores, const std::function<void(const FideloCortado &)> &AlCortar = {});

// Runs the whole batch: the checks, the folder, the question about clips whose file is there already
// (replace, keep both, skip), the question about a batch of more than a few clips (how many, about how
// much disk, the folder's free space), the cuts under the progress window and the summary message.
void GeneraFidelos(const LoteFidelos &Lote);

#pragma once
// The airing check from the command line: the result of one check as JSON, and the check of every spot of
// a loaded report, each spot's own audio taken from the spot library of Config.db, the file the automation
// logged in the Estación's spot folder, or, for one run, a folder of files named by key (--spots). Nothing
// is asked: a key without audio is reported without reference audio.

#include "verify/VerificaAire.h"

#include <QCommandLineOption>
#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

class QCommandLineParser;
class ReporteCli;

namespace VerificacionCli {

// {"status", "offset", "coverage", "score", "version", "scale"}: offset null unless verified or partial,
// version (the name of the version heard) null when none was; numbers to 3 decimals.
QJsonObject Objeto(const ResultadoVerificacion &Resultado);

// --spots DIR: the spots' own audio for one run, a file per key named by it (CM-PAN.wav).
QCommandLineOption OpcionSpots();
// The folder of --spots (empty without it). EArgumentoInvalido when it is not a folder.
QString CarpetaSpots(const QCommandLineParser &Parser);

// Checks every spot of the loaded Reporte that Alcance takes, or all (the gap rows have no audio: none for
// them), and records each result in the loaded report. CarpetaSpots (--spots) replaces the library and the
// spot folder when given. One entry per row of the report; the rows not reached when Ctrl+C stops the run
// stay none, and false is returned. EArgumentoInvalido when the Estación's recording folder cannot be read.
bool VerificaReporte(ReporteCli &Reporte, int VentanaSegundos, const QString &CarpetaSpots,
                     QList<std::optional<ResultadoVerificacion>> &PorFila,
                     const std::function<bool(int)> &Alcance = {});

}  // namespace VerificacionCli

#pragma once
// The airing check from the command line: the result of one check as JSON, and the check of every spot of
// a loaded report. Nothing is asked: a spot whose own audio is not found by name in
// the Estación's spot folder gets the status "error" with the reason.

#include "verify/VerificaAire.h"

#include <QJsonObject>
#include <QList>
#include <functional>
#include <optional>

class ReporteCli;

namespace VerificacionCli {

// {"status", "offset", "coverage", "score"}: offset null unless verified or partial; numbers to 3 decimals.
QJsonObject Objeto(const ResultadoVerificacion &Resultado);

// Checks every spot of the loaded Reporte that Alcance takes, or all (the gap rows have no audio: none for
// them), and records each result in the loaded report. One entry per row of the report; the rows not reached when
// Ctrl+C stops the run stay none, and false is returned. EArgumentoInvalido when the Estación's recording folder cannot
// be read.
bool VerificaReporte(ReporteCli &Reporte, int VentanaSegundos, QList<std::optional<ResultadoVerificacion>> &PorFila,
                     const std::function<bool(int)> &Alcance = {});

}  // namespace VerificacionCli

#pragma once
// The order (pauta) a command works with: the option that names its file (--pauta), its reading (a bad
// file stops the command with exit status 2, every bad line listed), and its reconciliation with the
// command's loaded report.

#include "pauta/Conciliacion.h"

#include <QCommandLineOption>
#include <functional>
#include <optional>

class QCommandLineParser;
class ReporteCli;

namespace PautaCli {

QCommandLineOption Opcion();

// The order of --pauta, none when the option is absent; with --clave, only its lines of that key.
// EArgumentoInvalido for a file that cannot be used, or when no line is left.
std::optional<Pauta> Lee(const QCommandLineParser &Parser);

// The rows of the loaded report whose key the order names (the airings worth checking on air).
std::function<bool(int)> FilasDeLaPauta(const Pauta &Pauta, const ReporteCli &Reporte);

// The order reconciled with the loaded report's rows over its range; Verificado when the airing check ran
// on them, so that only the airings heard count.
ResultadoConciliacion Concilia(const Pauta &Pauta, const ReporteCli &Reporte, bool Verificado);

}  // namespace PautaCli

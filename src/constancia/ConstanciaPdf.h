#pragma once
// The Constancia de transmisión as a PDF, drawn with Qt's own PDF writer: letter size, in Spanish. The
// first page carries the heading (Estación, period, key filter, moment of generation and program
// version); the table of airings flows over as many pages as it needs, its header repeated on each; then
// the totals per key and the signature and stamp block. Every page ends in "Página N de M".

#include <QByteArray>

struct DatosConstancia;

namespace ConstanciaPdf {

QByteArray Genera(const DatosConstancia &Datos);

}  // namespace ConstanciaPdf

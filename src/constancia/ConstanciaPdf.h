#pragma once
// The Constancia de transmisión as a PDF, drawn with Qt's own PDF writer: letter size, landscape, in Spanish.
// The first page carries the heading (the Estación's identity, the advertiser and order, the period, the key,
// the time zone, the margin, how many of the period's airings are listed, the moment of generation and the
// program version); the table of airings, one line each, flows over as many pages as it needs, its header
// repeated on each; then the airings the check did not confirm ("Observaciones"), the reconciliation with an
// order when there is one, and, together on the last page, the totals per key and group, the attestation
// and the signature and stamp block. Every page ends in the package's fingerprint and "Página N de M".

#include <QByteArray>
#include <QString>

struct DatosConstancia;

namespace ConstanciaPdf {

// Huella: the package's fingerprint printed in every page's footer.
QByteArray Genera(const DatosConstancia &Datos, const QString &Huella);

}  // namespace ConstanciaPdf

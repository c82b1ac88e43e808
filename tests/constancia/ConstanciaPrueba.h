#pragma once
// A Constancia written by the program into a folder of its own: three airings, two with real clips (AAC
// .m4a tones of 3 and 5 seconds) and one without, signed with the station certificate when one is given.

#include <QString>

class CertificadoEstacion;

namespace ConstanciaPrueba {

inline const QString kEstacion = QStringLiteral("Radio Prueba");

// Cuts nothing: the clips are made in Destino as the batch names them, then the Constancia is written
// under Destino (signed when Certificado is given). Returns the Constancia's folder.
QString Escribe(const QString &Destino, const CertificadoEstacion *Certificado);

}  // namespace ConstanciaPrueba

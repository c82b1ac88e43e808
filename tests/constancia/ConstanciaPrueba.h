#pragma once
// A Constancia written by the program into a folder of its own: three airings, two with real clips (AAC
// .m4a tones of 3 and 5 seconds) and one without, signed with the station certificate when one is given.

#include <QString>

class CertificadoEstacion;

namespace ConstanciaPrueba {

inline const QString kEstacion = QStringLiteral("Radio Prueba");

// Writes it into Carpeta (signed when Certificado is given) and returns the PDF's path.
QString Escribe(const QString &Carpeta, const CertificadoEstacion *Certificado);

}  // namespace ConstanciaPrueba

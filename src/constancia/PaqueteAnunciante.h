#pragma once
// The advertiser's package: one .zip holding a Constancia's folder as it was written (the PDF, the CSV,
// the clips the manifest lists, SHA256SUMS and its signature SHA256SUMS.p7s when signed) and the page
// index.html that plays each clip. Everything sits in one folder named after the folder of the Constancia.

#include <QString>

namespace PaqueteAnunciante {

// The package's default name: the folder's name with ".zip", beside the folder.
QString NombrePorOmision(const QString &Carpeta);

// Writes the package of the Constancia in Carpeta (one PDF, one CSV and SHA256SUMS) as Zip. The file
// appears whole or not at all. EInOutError when the folder does not hold one Constancia, a file it lists
// is missing, or the package cannot be written.
void Escribe(const QString &Carpeta, const QString &Zip);

}  // namespace PaqueteAnunciante

#pragma once
// Signing a Constancia with the station's certificate. The manifest SHA256SUMS lists the clips and the
// CSV; its SHA-256 is the package's fingerprint. The PDF is kept out of the manifest (it prints the
// fingerprint, so it cannot be listed in what it prints): its own PDF signature covers it and names the
// fingerprint in its reason. SHA256SUMS.p7s is the detached CMS signature of the manifest.

#include <QByteArray>
#include <QString>

class CertificadoEstacion;

namespace FirmaDigital {

inline const QString kManifiesto = QStringLiteral("SHA256SUMS");
inline const QString kFirmaManifiesto = QStringLiteral("SHA256SUMS.p7s");

// The package's fingerprint: the SHA-256 of the manifest in lower-case hex.
QString Huella(const QByteArray &Manifiesto);

// The reason the PDF signature states: it names the fingerprint of the manifest the PDF belongs to.
QString Razon(const QString &Huella);

// Signs the Constancia already written in Carpeta: every PDF in it and its manifest, which loses any line
// of those PDFs. The files change all together or not at all. EInOutError when the folder has no manifest
// or a PDF is signed already.
void FirmaCarpeta(const CertificadoEstacion &Certificado, const QString &Carpeta);

}  // namespace FirmaDigital

#pragma once
// Signing a Constancia with the station's certificate. The manifest SHA256SUMS lists the clips and the
// CSV; its SHA-256 is the package's fingerprint, which the PDF prints. The PDF cannot be listed in what it
// prints, so its own PDF signature covers it and names the fingerprint in its reason; SHA256SUMS.p7s is
// the detached CMS signature of the manifest.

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

struct Firmados {
    QByteArray pdf;  // the PDF with its signature appended
    QByteArray p7s;  // the signature of the manifest
};

// Signs a Constancia's PDF and its manifest now. ECertificadoInvalido or EInOutError when it cannot.
Firmados Firma(const CertificadoEstacion &Certificado, const QByteArray &Pdf, const QByteArray &Manifiesto);

}  // namespace FirmaDigital

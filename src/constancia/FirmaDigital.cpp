/*
 * Ties the two signatures together: the manifest's hash goes into the PDF signature's reason, and
 * the same manifest bytes get a CMS signature.
 */
#include "constancia/FirmaDigital.h"

#include "constancia/FirmaCms.h"
#include "constancia/FirmaPdf.h"
#include "platform/AppContext.h"

#include <QCryptographicHash>

namespace FirmaDigital {

QString Huella(const QByteArray &Manifiesto)
{
    return QString::fromLatin1(QCryptographicHash::hash(Manifiesto, QCryptographicHash::Sha256).toHex());
}

QString Razon(const QString &Huella)
{
    return QStringLiteral("Constancia de transmisión. Huella del paquete (SHA-256 de SHA256SUMS): ") + Huella;
}

Firmados Firma(const CertificadoEstacion &Certificado, const QByteArray &Pdf, const QByteArray &Manifiesto)
{
    // Braces evaluate in order, so when the PDF cannot be signed the manifest is not attempted.
    return {FirmaPdf::Firma(Certificado, Pdf, Razon(Huella(Manifiesto)), AppContext::now()),
            FirmaCms::Firma(Certificado, Manifiesto)};
}

}  // namespace FirmaDigital

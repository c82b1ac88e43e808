#pragma once
// Detached CMS signatures (RFC 5652) over SHA-256, as "openssl cms -verify" checks them: the signer's
// certificate and its intermediates travel in the signature, and the signed attributes name the
// signer's certificate by its hash (signing-certificate-v2), as the advanced electronic signatures of PDF
// documents require.

#include <QByteArray>
#include <QDateTime>
#include <QString>

class CertificadoEstacion;

namespace FirmaCms {

// The DER signature of Datos by Certificado. ECertificadoInvalido when OpenSSL cannot sign.
QByteArray Firma(const CertificadoEstacion &Certificado, const QByteArray &Datos);

struct Verificacion {
    bool valida = false;
    QString firmante;   // the signer's name, when the signature names a certificate
    QByteArray huella;  // SHA-256 of the signer's certificate, to tell two signatures' signers apart
    QDateTime fecha;    // the signing time the signer stated (UTC); invalid when it stated none
    QString problema;   // why it is not valid
};

// Checks Firma over Datos: the signature itself, and the signer's certificate chained to a certificate
// of Autoridades (a PEM file) or, when Autoridades is empty, of the system's trusted authorities, valid
// at the stated signing time.
Verificacion Verifica(const QByteArray &Firma, const QByteArray &Datos, const QString &Autoridades);

}  // namespace FirmaCms

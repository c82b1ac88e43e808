#pragma once
// The station's signing certificate and its private key, read from the files named in the settings: a
// PKCS#12 file (.p12, .pfx) holding both, or PEM files (the certificate, then any intermediate
// certificates, and the key in the same file or in its own). The password opens the key only while it is
// read; it is never kept.

#include "platform/Errors.h"

#include <QDateTime>
#include <QString>
#include <memory>

#include <openssl/x509.h>

// The certificate or its key cannot be used: a missing or unreadable file, a wrong password, a key that
// is not the certificate's, or a certificate outside its validity dates.
FIDELOS_ERROR_CLASS(ECertificadoInvalido, Exception)

class CertificadoEstacion {
public:
    // Reads the certificate of Archivo (PKCS#12 when its name ends in .p12 or .pfx, PEM otherwise) and its
    // key (from Archivo, or from Llave when given). ECertificadoInvalido when anything is wrong, and also
    // when Momento lies outside the certificate's dates (the message gives them).
    CertificadoEstacion(const QString &Archivo, const QString &Llave, const QString &Contrasena,
                        const QDateTime &Momento);
    ~CertificadoEstacion();
    CertificadoEstacion(const CertificadoEstacion &) = delete;
    CertificadoEstacion &operator=(const CertificadoEstacion &) = delete;

    X509 *certificado() const { return certificado_.get(); }
    EVP_PKEY *llave() const { return llave_.get(); }
    STACK_OF(X509) * cadena() const { return cadena_.get(); }  // intermediate certificates, perhaps empty

    // The subject's common name, or the whole subject when it has none.
    QString Titular() const;
    QDateTime ValidoDesde() const;  // UTC
    QDateTime ValidoHasta() const;  // UTC

    // The certificate of the settings ([FIRMA] Certificado and Llave), valid now; none when none is
    // configured.
    static std::unique_ptr<CertificadoEstacion> Configurado(const QString &Contrasena);
    // Whether the settings name a certificate (then a password may be needed).
    static bool HayConfigurado();

private:
    std::unique_ptr<X509, void (*)(X509 *)> certificado_;
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)> llave_;
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509) *)> cadena_;
};

// Readable names and dates of an OpenSSL certificate, shared by the signer and the checks.
namespace DatosCertificado {
QString Titular(const X509 *Certificado);
QDateTime Desde(const X509 *Certificado);
QDateTime Hasta(const X509 *Certificado);
// The last OpenSSL errors as one line of text (emptying OpenSSL's error queue).
QString ErroresOpenSsl();
}  // namespace DatosCertificado

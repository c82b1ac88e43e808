#pragma once
// A throwaway certificate authority and a station certificate it issued, made at run time with Debian's
// openssl: valid for 30 days from now, the station's key in PEM (encrypted) and in PKCS#12.

#include <QString>

struct CertificadosPrueba {
    QString autoridad;       // the authority's certificate, PEM
    QString llaveAutoridad;  // its key, PEM without password (not the station's)
    QString certificado;     // the station's certificate, PEM
    QString llave;           // the station's key, PEM encrypted with contrasena
    QString p12;             // both and the authority's certificate, PKCS#12 with contrasena
    QString contrasena;
    QString titular;  // the station's common name
};

namespace CertificadosDePrueba {

// Makes them in Carpeta; the test program ends when openssl fails.
CertificadosPrueba Crea(const QString &Carpeta);

}  // namespace CertificadosDePrueba

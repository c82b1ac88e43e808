#pragma once
// The check of a Constancia's folder as an auditor makes it: every file the manifest lists still has its
// hash, the manifest's signature is valid and from a trusted certificate, and every PDF carries a valid
// signature of the same signer that names the manifest's fingerprint.

#include <QDateTime>
#include <QString>
#include <QStringList>

struct ResultadoComprobacion {
    bool valido = false;
    QString firmante;    // empty when the package is not signed
    QDateTime fecha;     // the signing time the signer stated (UTC)
    QString huella;      // the package's fingerprint, the SHA-256 of SHA256SUMS
    int archivos = 0;    // files checked against the manifest
    QStringList fallas;  // what makes it invalid, one line each
    QStringList avisos;  // what does not, such as files outside the manifest
};

namespace ComprobacionPaquete {

// Checks the package in Carpeta. Autoridades is a PEM file of the certificates to trust; empty: the
// system's trusted authorities.
ResultadoComprobacion Comprueba(const QString &Carpeta, const QString &Autoridades);

}  // namespace ComprobacionPaquete

/*
 * Builds a small certificate chain by running the openssl program four times, each run reading
 * files that an earlier one wrote. The order is therefore fixed: the self-signed authority, the
 * station's key and request, the certificate signed by the authority, then the PKCS#12 bundle. The
 * returned struct holds the paths along with the password and name used, and a failure at any step
 * ends the program.
 */
#include "common/CertificadosPrueba.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

namespace {

void Openssl(const QStringList &Argumentos)
{
    QProcess openssl;
    // The arguments go to the program as a list, without a shell, so spaces in the subject or in
    // paths need no quoting.
    openssl.start(QStringLiteral("openssl"), Argumentos);
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(Argumentos.join(QLatin1Char(' '))),
               openssl.readAllStandardError().constData());
}

}  // namespace

namespace CertificadosDePrueba {

CertificadosPrueba Crea(const QString &Carpeta)
{
    const QDir carpeta(Carpeta);
    CertificadosPrueba c;
    c.autoridad = carpeta.filePath(QStringLiteral("autoridad.pem"));
    c.llaveAutoridad = carpeta.filePath(QStringLiteral("autoridad.key"));
    c.certificado = carpeta.filePath(QStringLiteral("estacion.pem"));
    c.llave = carpeta.filePath(QStringLiteral("estacion.key"));
    c.p12 = carpeta.filePath(QStringLiteral("estacion.p12"));
    c.contrasena = QStringLiteral("Cl4ve-de-prueba");
    c.titular = QStringLiteral("Radio Prueba S.A. de C.V.");
    const QString pase = QStringLiteral("pass:") + c.contrasena;
    const QString solicitud = carpeta.filePath(QStringLiteral("estacion.csr"));
    const QString extensiones = carpeta.filePath(QStringLiteral("estacion.ext"));
    QFile ext(extensiones);
    if (!ext.open(QIODevice::WriteOnly) || ext.write("keyUsage=critical,digitalSignature,nonRepudiation\n") < 0)
        qFatal("cannot write %s", qPrintable(extensiones));
    // Closing flushes the text to disk; openssl opens this file by name in the signing step.
    ext.close();

    // -nodes leaves the authority's key unencrypted, which is why the signing step passes no
    // password for it.
    Openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-keyout"), c.llaveAutoridad, QStringLiteral("-out"), c.autoridad,
             QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
             QStringLiteral("/CN=Autoridad de prueba")});
    Openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-keyout"),
             c.llave, QStringLiteral("-passout"), pase, QStringLiteral("-out"), solicitud, QStringLiteral("-subj"),
             QStringLiteral("/CN=") + c.titular + QStringLiteral("/O=Radio Prueba")});
    // Extensions come from the file written above, so the certificate allows digital signature and
    // non-repudiation. -CAcreateserial makes the authority's serial number file when there is
    // none.
    Openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), solicitud, QStringLiteral("-CA"),
             c.autoridad, QStringLiteral("-CAkey"), c.llaveAutoridad, QStringLiteral("-CAcreateserial"),
             QStringLiteral("-out"), c.certificado, QStringLiteral("-days"), QStringLiteral("30"),
             QStringLiteral("-extfile"), extensiones});
    // The same password opens the station's key and protects the bundle.
    Openssl({QStringLiteral("pkcs12"), QStringLiteral("-export"), QStringLiteral("-inkey"), c.llave,
             QStringLiteral("-passin"), pase, QStringLiteral("-in"), c.certificado, QStringLiteral("-certfile"),
             c.autoridad, QStringLiteral("-out"), c.p12, QStringLiteral("-passout"), pase});
    return c;
}

}  // namespace CertificadosDePrueba

#pragma once
// Fixtures of the update tests: a real HTTPS server on loopback (servidor_https.py under Debian's
// /usr/bin/python3) with a certificate made at run time by openssl, catalogue documents, files carrying
// the program's version marker, and 7z archives.

#include "common/TestFiles.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Points the user's home (desktop) and temporary folders at casa, and the application folder at a fresh
// temporary folder (returned).
std::unique_ptr<QTemporaryDir> UsaCarpetasDePrueba(const QString &casa);
// Sets the update service's base address in the INI file of the application folder.
void UsaServicio(const QString &base);
// Every line written to the debug log of the application folder so far.
QString LogDePrueba();

// A certificate for 127.0.0.1 only (no host name), self-signed, written as <carpeta>/<nombre>.crt/.key.
struct Certificado {
    QString certificado;
    QString clave;
};
// Empty paths and the reason in error when openssl failed.
Certificado CreaCertificado(const QString &carpeta, const QString &nombre, QString &error);

// Makes every TLS connection of this process trust the certificate (added to the default configuration's
// certificate authorities).
bool ConfiaEn(const QString &certificado);

class ServidorHTTPS {
public:
    ServidorHTTPS() = default;
    ~ServidorHTTPS();
    ServidorHTTPS(const ServidorHTTPS &) = delete;
    ServidorHTTPS &operator=(const ServidorHTTPS &) = delete;

    // Serves raiz (catalogos/, archivos/) with that certificate; false and the reason when it did not start.
    bool Inicia(const Certificado &certificado, const QString &raiz, QString &error);
    // Makes the certificate nombre in the folder trabajo, trusts it when confiable, and serves trabajo/raiz
    // with it; false and the reason when any step failed.
    bool IniciaConCertificadoNuevo(const QString &trabajo, const QString &nombre, bool confiable, const QString &raiz,
                                   QString &error);
    int Puerto() const { return puerto_; }
    // "https://127.0.0.1:<puerto>/"
    QString Base() const;
    QString Raiz() const { return raiz_; }

    // Request paths received so far (with their queries), in order.
    QStringList Peticiones() const;
    void OlvidaPeticiones();

    // Publishes a catalogue for programa and version; with conMarcaBOM the body starts with EF BB BF.
    void PublicaCatalogo(const QString &programa, int version, const QList<QJsonObject> &registros,
                         bool conMarcaBOM = false);
    void PublicaCuerpoCatalogo(const QString &programa, int version, const QByteArray &cuerpo);
    // Publishes a file below archivos/ and answers its download address.
    QString PublicaArchivo(const QString &relativo, const QByteArray &contenido);
    QString Direccion(const QString &relativo) const { return Base() + relativo; }

private:
    QProcess proceso_;
    QString raiz_;
    int puerto_ = 0;
};

// One catalogue record.
QJsonObject Registro(const QString &archivo, const QString &versionArchivo, const QString &ubicacion,
                     const QString &destino = QStringLiteral("%EXE_DIR%"), const QString &fecha = QString(),
                     const QString &extra = QString(), const QString &programa = QStringLiteral("FIDELOS"),
                     int version = 1);

// The bytes of a file that carries the program's version marker with that file version.
QByteArray ContenidoConVersion(const QString &version, const QByteArray &relleno = QByteArray());

bool EscribeArchivo(const QString &ruta, const QByteArray &contenido);

// A 7z archive of the files below carpeta (with their subfolders), made by Debian's 7zz.
bool Crea7zConHerramienta(const QString &archivo7z, const QString &carpeta, QString &error);

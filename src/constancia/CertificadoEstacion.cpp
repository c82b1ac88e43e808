/*
 * Loads a certificate, its private key and any further certificates from a PKCS#12 or PEM file,
 * and refuses a pair that does not match or is outside its dates at the given moment. The
 * constructor does all of this and throws ECertificadoInvalido, so an object that exists holds a
 * matching pair. The DatosCertificado functions read the name and dates from an X509, and the
 * class uses them for its own certificate. OpenSSL keeps errors in a queue per thread, which the
 * constructor clears around its work.
 */
#include "constancia/CertificadoEstacion.h"

#include "core/Settings.h"
#include "platform/AppContext.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

namespace {

// Frees the certificates along with the stack, so whatever is pushed into the chain belongs to it.
void liberaCadena(STACK_OF(X509) * cadena) { sk_X509_pop_free(cadena, X509_free); }

// Que names the file's role in the error text, with its article, as in "el certificado".
QByteArray Lee(const QString &Ruta, const QString &Que)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw ECertificadoInvalido(QStringLiteral("No se pudo leer %1 %2: %3").arg(Que, Ruta, archivo.errorString()));
    return archivo.readAll();
}

// The BIO reads straight from Datos without copying, so the array must outlive it; the constructor
// keeps both contents in named variables for that.
std::unique_ptr<BIO, decltype(&BIO_free)> Memoria(const QByteArray &Datos)
{
    return {BIO_new_mem_buf(Datos.constData(), int(Datos.size())), BIO_free};
}

// A tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2. A time that
// cannot be converted gives an invalid QDateTime.
QDateTime Fecha(const ASN1_TIME *Tiempo)
{
    tm partes{};
    if (!ASN1_TIME_to_tm(Tiempo, &partes))
        return {};
    return QDateTime(QDate(partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday),
                     QTime(partes.tm_hour, partes.tm_min, partes.tm_sec), Qt::UTC);
}

QString TextoFecha(const QDateTime &Fecha) { return Fecha.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss 'UTC'")); }

}  // namespace

namespace DatosCertificado {

QString Titular(const X509 *Certificado)
{
    const X509_NAME *nombre = X509_get_subject_name(Certificado);
    // The −1 starts the search at the beginning of the name. A negative result means there is no
    // common name, and the whole subject is written out below instead.
    const int indice = X509_NAME_get_index_by_NID(nombre, NID_commonName, -1);
    if (indice >= 0) {
        unsigned char *texto = nullptr;
        // Converts from whatever string type the certificate uses and allocates the result, which
        // is why it is freed here once copied.
        const int largo = ASN1_STRING_to_UTF8(&texto, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nombre, indice)));
        if (largo >= 0) {
            const QString titular = QString::fromUtf8(reinterpret_cast<const char *>(texto), largo);
            OPENSSL_free(texto);
            return titular;
        }
    }
    std::unique_ptr<BIO, decltype(&BIO_free)> salida(BIO_new(BIO_s_mem()), BIO_free);
    // Without ASN1_STRFLGS_ESC_MSB, accented letters stay as UTF-8 instead of turning into escaped
    // bytes.
    X509_NAME_print_ex(salida.get(), nombre, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char *datos = nullptr;
    // datos points into the BIO's own memory, so the text has to be copied before salida is
    // released.
    const long largo = BIO_get_mem_data(salida.get(), &datos);
    return QString::fromUtf8(datos, largo);
}

QDateTime Desde(const X509 *Certificado) { return Fecha(X509_get0_notBefore(Certificado)); }

QDateTime Hasta(const X509 *Certificado) { return Fecha(X509_get0_notAfter(Certificado)); }

QString ErroresOpenSsl()
{
    QStringList errores;
    const char *datos = nullptr;
    int banderas = 0;
    // Each call takes the oldest error off the queue, so the queue is empty afterwards and a
    // second call returns an empty text.
    while (const unsigned long codigo = ERR_get_error_all(nullptr, nullptr, nullptr, &datos, &banderas)) {
        QString error = QString::fromUtf8(ERR_reason_error_string(codigo));
        if (datos && (banderas & ERR_TXT_STRING) && *datos)
            error += QStringLiteral(": ") + QString::fromUtf8(datos);
        errores << error;
    }
    return errores.join(QStringLiteral("; "));
}

}  // namespace DatosCertificado

CertificadoEstacion::CertificadoEstacion(const QString &Archivo, const QString &Llave, const QString &Contrasena,
                                         const QDateTime &Momento)
    : certificado_(nullptr, X509_free),
      llave_(nullptr, EVP_PKEY_free),
      cadena_(sk_X509_new_null(), liberaCadena)
{
    ERR_clear_error();
    const QByteArray contrasena = Contrasena.toUtf8();
    const QByteArray contenido = Lee(Archivo, QStringLiteral("el certificado"));
    const QString sufijo = QFileInfo(Archivo).suffix().toLower();
    // The extension alone picks the format, in upper or lower case; any other is read as PEM.
    if (sufijo == QLatin1String("p12") || sufijo == QLatin1String("pfx")) {
        auto entrada = Memoria(contenido);
        std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12_bio(entrada.get(), nullptr), PKCS12_free);
        if (!p12)
            throw ECertificadoInvalido(QStringLiteral("%1 no es un archivo PKCS#12 válido.").arg(Archivo));
        X509 *certificado = nullptr;
        EVP_PKEY *llave = nullptr;
        STACK_OF(X509) *cadena = nullptr;
        if (!PKCS12_parse(p12.get(), contrasena.constData(), &llave, &certificado, &cadena))
            throw ECertificadoInvalido(
                QStringLiteral("No se pudo abrir %1: la contraseña no es la correcta o el archivo está dañado.")
                    .arg(Archivo));
        certificado_.reset(certificado);
        llave_.reset(llave);
        // A file without further certificates leaves cadena null; the empty stack made in the
        // initialiser then stays, so cadena_ is not replaced by null.
        if (cadena)
            cadena_.reset(cadena);
    } else {
        auto entrada = Memoria(contenido);
        certificado_.reset(PEM_read_bio_X509(entrada.get(), nullptr, nullptr, nullptr));
        if (!certificado_)
            throw ECertificadoInvalido(QStringLiteral("%1 no contiene un certificado PEM.").arg(Archivo));
        // Order in the file matters: the first certificate is the station's own, and those after
        // it go into the chain, which takes ownership of them.
        while (X509 *intermedio = PEM_read_bio_X509(entrada.get(), nullptr, nullptr, nullptr))
            sk_X509_push(cadena_.get(), intermedio);
        ERR_clear_error();  // the end of the certificates
        // Without a separate Llave the key is sought in the certificate's file. It gets a new BIO
        // over the same content, read from the start again, so the key may stand before or after
        // the certificates.
        const QString origen = Llave.isEmpty() ? Archivo : Llave;
        const QByteArray textoLlave = Llave.isEmpty() ? contenido : Lee(Llave, QStringLiteral("la llave"));
        auto llave = Memoria(textoLlave);
        // The password is handed over as it is; a key without encryption ignores it.
        llave_.reset(
            PEM_read_bio_PrivateKey(llave.get(), nullptr, nullptr, const_cast<char *>(contrasena.constData())));
        if (!llave_)
            throw ECertificadoInvalido(
                QStringLiteral("No se pudo leer la llave privada de %1: falta, o la contraseña no es la correcta.")
                    .arg(origen));
    }
    ERR_clear_error();
    // A PKCS#12 file can open correctly and still lack the certificate or the key.
    if (!certificado_ || !llave_)
        throw ECertificadoInvalido(QStringLiteral("%1 no contiene el certificado y su llave privada.").arg(Archivo));
    if (X509_check_private_key(certificado_.get(), llave_.get()) != 1) {
        ERR_clear_error();
        throw ECertificadoInvalido(
            QStringLiteral("La llave privada no corresponde al certificado de %1.").arg(Archivo));
    }
    // Compared in UTC, as the certificate's dates are; both limits count as valid.
    const QDateTime utc = Momento.toUTC();
    if (utc < ValidoDesde() || utc > ValidoHasta())
        throw ECertificadoInvalido(
            QStringLiteral("El certificado de %1 no es válido en este momento (%2): vale "
                           "del %3 al %4.")
                .arg(Titular(), TextoFecha(utc), TextoFecha(ValidoDesde()), TextoFecha(ValidoHasta())));
}

CertificadoEstacion::~CertificadoEstacion() = default;

QString CertificadoEstacion::Titular() const { return DatosCertificado::Titular(certificado_.get()); }

QDateTime CertificadoEstacion::ValidoDesde() const { return DatosCertificado::Desde(certificado_.get()); }

QDateTime CertificadoEstacion::ValidoHasta() const { return DatosCertificado::Hasta(certificado_.get()); }

bool CertificadoEstacion::HayConfigurado() { return !Settings::certificadoFirma().isEmpty(); }

std::unique_ptr<CertificadoEstacion> CertificadoEstacion::Configurado(const QString &Contrasena)
{
    // A null result means that no certificate is set up, while one that is set up but cannot be
    // used throws.
    if (!HayConfigurado())
        return nullptr;
    return std::make_unique<CertificadoEstacion>(Settings::certificadoFirma(), Settings::llaveFirma(), Contrasena,
                                                 AppContext::now());
}

/*
 * Makes detached CMS signatures over a block of bytes and checks them later, with OpenSSL doing
 * the cryptography. Signing goes in stages: an empty partial structure, the signer, an extra
 * signed attribute, and the digest and signature value last. Checking parses the DER, notes the
 * stated time and the signer before judging anything, then verifies against a trust store set to
 * that stated time. Both start by emptying OpenSSL's error queue, so older errors do not end up in
 * their messages. A failed signing throws; a failed check comes back as a result with its problem
 * filled in.
 */
#include "constancia/FirmaCms.h"

#include "constancia/CertificadoEstacion.h"

#include <QFile>

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/ess.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace {

using Cms = std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

// The BIO reads the bytes in place without copying them, so Datos must outlive it and stay
// unchanged meanwhile.
Bio Memoria(const QByteArray &Datos) { return {BIO_new_mem_buf(Datos.constData(), int(Datos.size())), BIO_free}; }

// Adds the signing-certificate-v2 attribute: the SHA-256 of the signer's certificate.
bool AnadeCertificadoFirmante(CMS_SignerInfo *Firmante, X509 *Certificado)
{
    // The null and the 0 leave out further certificates and the issuer and serial number: the
    // reference is the hash alone.
    std::unique_ptr<ESS_SIGNING_CERT_V2, decltype(&ESS_SIGNING_CERT_V2_free)> referencia(
        OSSL_ESS_signing_cert_v2_new_init(EVP_sha256(), Certificado, nullptr, 0), ESS_SIGNING_CERT_V2_free);
    if (!referencia)
        return false;
    // A null pointer makes i2d allocate the buffer itself, which then has to be released with
    // OPENSSL_free.
    unsigned char *der = nullptr;
    const int largo = i2d_ESS_SIGNING_CERT_V2(referencia.get(), &der);
    if (largo <= 0)
        return false;
    const int anadido =
        CMS_signed_add1_attr_by_NID(Firmante, NID_id_smime_aa_signingCertificateV2, V_ASN1_SEQUENCE, der, largo);
    // The attribute keeps its own copy of the bytes, so the buffer goes here, before the result is
    // looked at, whether or not adding it worked.
    OPENSSL_free(der);
    return anadido == 1;
}

// The time is what the first signer wrote in its signed attributes. An invalid QDateTime means
// there is no signer, no such attribute or no readable time in it.
QDateTime FechaDeFirma(CMS_ContentInfo *Firma)
{
    STACK_OF(CMS_SignerInfo) *firmantes = CMS_get0_SignerInfos(Firma);
    if (sk_CMS_SignerInfo_num(firmantes) < 1)
        return {};
    CMS_SignerInfo *firmante = sk_CMS_SignerInfo_value(firmantes, 0);
    const int indice = CMS_signed_get_attr_by_NID(firmante, NID_pkcs9_signingTime, -1);
    if (indice < 0)
        return {};
    const ASN1_TYPE *valor = X509_ATTRIBUTE_get0_type(CMS_signed_get_attr(firmante, indice), 0);
    // CMS allows either ASN.1 time type here; ASN1_TIME_to_tm below reads both.
    if (!valor || (valor->type != V_ASN1_UTCTIME && valor->type != V_ASN1_GENERALIZEDTIME))
        return {};
    tm partes{};
    if (!ASN1_TIME_to_tm(valor->value.asn1_string, &partes))
        return {};
    // tm counts years from 1900 and months from 0: 112, 0 and 31 give 2012-01-31.
    return QDateTime(QDate(partes.tm_year + 1900, partes.tm_mon + 1, partes.tm_mday),
                     QTime(partes.tm_hour, partes.tm_min, partes.tm_sec), Qt::UTC);
}

QByteArray HuellaCertificado(X509 *Certificado)
{
    unsigned char huella[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    if (!X509_digest(Certificado, EVP_sha256(), huella, &largo))
        return {};
    return QByteArray(reinterpret_cast<const char *>(huella), int(largo));
}

}  // namespace

namespace FirmaCms {

QByteArray Firma(const CertificadoEstacion &Certificado, const QByteArray &Datos)
{
    ERR_clear_error();
    // CMS_PARTIAL keeps the structure open so an attribute can still be added before CMS_final.
    // CMS_BINARY stops OpenSSL from converting line ends, which would change the bytes being
    // signed.
    const unsigned banderas = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL | CMS_NOSMIMECAP;
    Cms firma(CMS_sign(nullptr, nullptr, Certificado.cadena(), nullptr, banderas), CMS_ContentInfo_free);
    CMS_SignerInfo *firmante =
        firma ? CMS_add1_signer(firma.get(), Certificado.certificado(), Certificado.llave(), EVP_sha256(), banderas)
              : nullptr;
    Bio datos = Memoria(Datos);
    Bio salida(BIO_new(BIO_s_mem()), BIO_free);
    // The order matters: CMS_final signs the attributes together with the content's digest, so the
    // certificate reference must already be there. The first step that fails skips the rest.
    if (!firmante || !AnadeCertificadoFirmante(firmante, Certificado.certificado())
        || !CMS_final(firma.get(), datos.get(), nullptr, banderas) || !i2d_CMS_bio(salida.get(), firma.get()))
        throw ECertificadoInvalido(
            QStringLiteral("No se pudo firmar con el certificado: %1").arg(DatosCertificado::ErroresOpenSsl()));
    // This pointer belongs to the BIO, so the bytes are copied into the result before salida is
    // destroyed.
    char *der = nullptr;
    const long largo = BIO_get_mem_data(salida.get(), &der);
    return QByteArray(der, int(largo));
}

Verificacion Verifica(const QByteArray &Firma, const QByteArray &Datos, const QString &Autoridades)
{
    ERR_clear_error();
    Verificacion resultado;
    Bio entrada = Memoria(Firma);
    Cms firma(d2i_CMS_bio(entrada.get(), nullptr), CMS_ContentInfo_free);
    if (!firma || OBJ_obj2nid(CMS_get0_type(firma.get())) != NID_pkcs7_signed) {
        DatosCertificado::ErroresOpenSsl();
        resultado.problema = QStringLiteral("no es una firma CMS");
        return resultado;
    }
    // This and the signer below are only what the signature claims; they are filled in even when
    // valida ends up false.
    resultado.fecha = FechaDeFirma(firma.get());
    // The signer is named even when the signature fails, from the certificates it carries.
    if (CMS_set1_signers_certs(firma.get(), nullptr, 0) > 0) {
        STACK_OF(X509) *firmantes = CMS_get0_signers(firma.get());
        if (sk_X509_num(firmantes) > 0) {
            resultado.firmante = DatosCertificado::Titular(sk_X509_value(firmantes, 0));
            resultado.huella = HuellaCertificado(sk_X509_value(firmantes, 0));
        }
        // The stack is the caller's to free but its certificates still belong to the CMS
        // structure, so only the stack is released.
        sk_X509_free(firmantes);
    }
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> confiables(X509_STORE_new(), X509_STORE_free);
    const bool cargadas = Autoridades.isEmpty()
                              ? X509_STORE_set_default_paths(confiables.get())
                              : X509_STORE_load_file(confiables.get(), QFile::encodeName(Autoridades).constData());
    if (!cargadas) {
        resultado.problema = QStringLiteral("no se pudieron leer las autoridades de %1").arg(Autoridades);
        DatosCertificado::ErroresOpenSsl();
        return resultado;
    }
    // A station certificate need not be an e-mail certificate; the chain is judged when it signed.
    X509_STORE_set_purpose(confiables.get(), X509_PURPOSE_ANY);
    // Without a stated time the store keeps its default and judges the chain at the current time.
    if (resultado.fecha.isValid())
        X509_VERIFY_PARAM_set_time(X509_STORE_get0_param(confiables.get()), resultado.fecha.toSecsSinceEpoch());
    Bio datos = Memoria(Datos);
    // The content comes from datos because a detached signature carries none, and CMS_BINARY has
    // to match the flag used when signing.
    resultado.valida = CMS_verify(firma.get(), nullptr, confiables.get(), datos.get(), nullptr, CMS_BINARY) == 1;
    if (!resultado.valida) {
        // The code is read before the error text is collected, so the choice of message below does
        // not depend on what that call leaves in the queue.
        const unsigned long error = ERR_peek_last_error();
        const QString detalle = DatosCertificado::ErroresOpenSsl();
        resultado.problema = ERR_GET_REASON(error) == CMS_R_CERTIFICATE_VERIFY_ERROR
                                 ? QStringLiteral(
                                       "el certificado del firmante no es de una autoridad de confianza o "
                                       "no era válido al firmar (%1)")
                                       .arg(detalle)
                                 : QStringLiteral("la firma no corresponde al contenido (%1)").arg(detalle);
    }
    return resultado;
}

}  // namespace FirmaCms

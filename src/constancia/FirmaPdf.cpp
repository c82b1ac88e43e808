/*
 * Adds a signature to a PDF in memory and reads back the signatures a PDF holds. Signing reserves
 * a space of fixed size in an appended update, fixes the byte range around it, signs the bytes
 * outside it and writes the CMS value into it. Reading does the reverse: it finds the signature
 * dictionaries and cuts the CMS value and the signed bytes out of the raw file. It checks the
 * layout only; the cryptographic check is left to whoever takes the two pieces. PoDoFo's errors
 * leave both ways as EInOutError.
 */
#include "constancia/FirmaPdf.h"

#include "constancia/CertificadoEstacion.h"
#include "constancia/FirmaCms.h"
#include "platform/Errors.h"

#include <podofo/podofo.h>

namespace {

using namespace PoDoFo;

// PoDoFo writes debugging lines on the standard output, which is fidelos-cli's result.
void SinMensajes()
{
    // These switches are static and so hold for the whole process; signing and reading both set
    // them before they load a document.
    PdfError::EnableDebug(false);
    PdfError::EnableLogging(false);
}

// Room for the signature: what it takes now, with some to spare for a signature value a few bytes longer.
constexpr qsizetype kHolgura = 1024;

PdfString TextoPdf(const QString &Texto)
{
    const QByteArray utf8 = Texto.toUtf8();
    return PdfString(reinterpret_cast<const pdf_utf8 *>(utf8.constData()));
}

// The length of the DER value at the start of Der (tag, length, contents); -1 when it is not one.
qsizetype LargoDer(const QByteArray &Der)
{
    if (Der.size() < 2)
        return -1;
    const auto primero = static_cast<unsigned char>(Der.at(1));
    // Short form: the byte is the length itself, so 30 05 gives 2 + 5 = 7.
    if (primero < 0x80)
        return 2 + primero;
    // Long form: the low seven bits say how many length bytes follow. 30 82 01 F4 has two, worth
    // 500, so the whole value takes 2 + 2 + 500 = 504. A count of 0 is the indefinite length,
    // which DER does not allow.
    const int octetos = primero & 0x7f;
    if (octetos == 0 || octetos > 4 || Der.size() < 2 + octetos)
        return -1;
    qsizetype largo = 0;
    for (int i = 0; i < octetos; ++i)
        largo = (largo << 8) | static_cast<unsigned char>(Der.at(2 + i));
    return 2 + octetos + largo;
}

// The reason is read first, so it is reported even when a problem ends the reading early. With a
// problem set, cms and datosFirmados stay empty.
FirmaPdf::FirmaEncontrada Lee(const QByteArray &Pdf, const PdfDictionary &Firma)
{
    FirmaPdf::FirmaEncontrada encontrada;
    if (const PdfObject *razon = Firma.GetKey(PdfName("Reason")); razon && razon->IsString())
        encontrada.razon = QString::fromStdString(razon->GetString().GetStringUtf8());
    const PdfObject *rango = Firma.GetKey(PdfName("ByteRange"));
    if (!rango || !rango->IsArray() || rango->GetArray().size() != 4) {
        encontrada.problema = QStringLiteral("la firma no indica qué bytes cubre");
        return encontrada;
    }
    qint64 n[4];
    for (int i = 0; i < 4; ++i) {
        const PdfObject &valor = rango->GetArray()[i];
        if (!valor.IsNumber()) {
            encontrada.problema = QStringLiteral("la firma no indica qué bytes cubre");
            return encontrada;
        }
        n[i] = valor.GetNumber();
    }
    // The signed bytes must be the whole file but the hexadecimal string of the signature itself.
    if (n[0] != 0 || n[1] < 1 || n[2] <= n[1] + 1 || n[3] < 0 || n[2] + n[3] != Pdf.size() || Pdf.at(n[1]) != '<'
        || Pdf.at(n[2] - 1) != '>') {
        // A signature followed by a later update also ends here, since its range stops short of
        // the end of the file.
        encontrada.problema = QStringLiteral("la firma no cubre el archivo entero");
        return encontrada;
    }
    // With 1000 bytes and a range of 0 400 600 400, the brackets sit at 400 and 599 and the 198
    // digits between them start at 401.
    const QByteArray hexadecimal = Pdf.mid(n[1] + 1, n[2] - n[1] - 2);
    const QByteArray contenido = QByteArray::fromHex(hexadecimal);
    const qsizetype largo = LargoDer(contenido);
    // The reserved space is larger than the signature, so only zero bytes may follow the DER
    // value: 99 bytes holding a value of 90 need 9 zeros. fromHex skips characters that are not
    // hexadecimal, and comparing the sizes catches them.
    const bool relleno = largo > 0 && largo <= contenido.size()
                         && contenido.mid(largo).count('\0') == contenido.size() - largo
                         && hexadecimal.size() == 2 * contenido.size();
    if (!relleno) {
        encontrada.problema = QStringLiteral("el espacio de la firma contiene algo más que la firma");
        return encontrada;
    }
    encontrada.cms = contenido.left(largo);
    encontrada.datosFirmados = Pdf.left(n[1]) + Pdf.mid(n[2], n[3]);
    return encontrada;
}

}  // namespace

namespace FirmaPdf {

QByteArray Firma(const CertificadoEstacion &Certificado, const QByteArray &Pdf, const QString &Razon,
                 const QDateTime &Momento)
{
    SinMensajes();
    try {
        PdfMemDocument documento;
        // The last argument loads the document for an update, which WriteUpdate below needs.
        documento.LoadFromBuffer(Pdf.constData(), long(Pdf.size()), true);
        PdfRefCountedBuffer memoria;
        PdfOutputDevice salida(&memoria);
        PdfSignOutputDevice firmador(&salida);
        // A trial signature over nothing gives the size: being detached, it does not grow with the
        // content. The space must be set before writing, as the offsets are fixed from then on.
        firmador.SetSignatureSize(size_t(FirmaCms::Firma(Certificado, QByteArray()).size() + kHolgura));

        PdfAcroForm *formulario = documento.GetAcroForm(true);
        // The two bits of 3 tell readers that the document has signatures and may only be changed
        // by appending.
        formulario->GetObject()->GetDictionary().AddKey(PdfName("SigFlags"), PdfObject(pdf_int64(3)));
        formulario->SetNeedAppearances(false);
        PdfAnnotation *anotacion = documento.GetPage(0)->CreateAnnotation(ePdfAnnotation_Widget, PdfRect(0, 0, 0, 0));
        anotacion->SetFlags(ePdfAnnotationFlags_Hidden | ePdfAnnotationFlags_Invisible);
        PdfSignatureField campo(anotacion, formulario, &documento);
        campo.SetFieldName(TextoPdf(QStringLiteral("Firma de la estación")));
        campo.SetSignatureReason(TextoPdf(Razon));
        campo.SetSignatureDate(PdfDate(time_t(Momento.toSecsSinceEpoch())));
        // The beacon is a placeholder that the output device looks for while the document is
        // written, to learn where the signature goes.
        campo.SetSignature(*firmador.GetSignatureBeacon());
        PdfDictionary &firma = campo.GetSignatureObject()->GetDictionary();
        firma.AddKey(PdfName("SubFilter"), PdfName("ETSI.CAdES.detached"));
        firma.AddKey(PdfName("Name"), TextoPdf(Certificado.Titular()));
        documento.WriteUpdate(&firmador, true);
        if (!firmador.HasSignaturePosition())
            throw EInOutError(QStringLiteral("No se encontró el lugar de la firma en el PDF."));

        // The byte range is itself among the signed bytes, so it must hold its final numbers
        // before they are read.
        firmador.AdjustByteRange();
        firmador.Seek(0);
        QByteArray firmados;
        char bloque[65536];
        // ReadForSignature passes over the reserved space and returns 0 at the end.
        while (const size_t leidos = firmador.ReadForSignature(bloque, sizeof bloque))
            firmados.append(bloque, qsizetype(leidos));
        const QByteArray cms = FirmaCms::Firma(Certificado, firmados);
        firmador.SetSignature(PdfData(cms.constData(), size_t(cms.size())));
        firmador.Flush();
        return QByteArray(memoria.GetBuffer(), qsizetype(salida.GetLength()));
    } catch (const PdfError &error) {
        throw EInOutError(QStringLiteral("No se pudo firmar el PDF: %1")
                              .arg(QString::fromUtf8(PdfError::ErrorMessage(error.GetError()))));
    }
}

QList<FirmaEncontrada> Firmas(const QByteArray &Pdf)
{
    QList<FirmaEncontrada> firmas;
    SinMensajes();
    try {
        PdfMemDocument documento;
        documento.LoadFromBuffer(Pdf.constData(), long(Pdf.size()));
        // Goes through all the objects rather than the form's fields. Lee also gets the raw file,
        // because the byte ranges are offsets into it.
        for (PdfObject *objeto : documento.GetObjects()) {
            if (!objeto->IsDictionary())
                continue;
            const PdfObject *tipo = objeto->GetDictionary().GetKey(PdfName("Type"));
            if (tipo && tipo->IsName() && tipo->GetName() == PdfName("Sig"))
                firmas << Lee(Pdf, objeto->GetDictionary());
        }
    } catch (const PdfError &error) {
        throw EInOutError(QStringLiteral("No se pudo leer el PDF: %1")
                              .arg(QString::fromUtf8(PdfError::ErrorMessage(error.GetError()))));
    }
    return firmas;
}

}  // namespace FirmaPdf

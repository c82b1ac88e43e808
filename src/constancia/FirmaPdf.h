#pragma once
// The PDF signature of a Constancia: an incremental update that adds an invisible signature field to the
// first page, whose CMS signature (FirmaCms, /SubFilter /ETSI.CAdES.detached) covers every byte of the
// file but the signature itself, as PDF readers show and check it. Written with PoDoFo, which keeps the
// document as it was and appends the update.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class CertificadoEstacion;

namespace FirmaPdf {

// Pdf signed by Certificado at Momento, with Razon as the signature's reason. ECertificadoInvalido when it
// cannot be signed, EInOutError when Pdf cannot be read as a PDF.
QByteArray Firma(const CertificadoEstacion &Certificado, const QByteArray &Pdf, const QString &Razon,
                 const QDateTime &Momento);

struct FirmaEncontrada {
    QByteArray cms;            // the CMS signature held in /Contents
    QByteArray datosFirmados;  // the bytes /ByteRange names
    QString razon;
    QString problema;  // empty when /ByteRange covers the whole file but the signature, which holds nothing else
};

// The signatures of Pdf, in the order the document holds them. EInOutError when it is not a PDF.
QList<FirmaEncontrada> Firmas(const QByteArray &Pdf);

}  // namespace FirmaPdf

#include "constancia/FirmaDigital.h"

#include "constancia/CertificadoEstacion.h"
#include "constancia/EscrituraAtomica.h"
#include "constancia/FirmaCms.h"
#include "constancia/FirmaPdf.h"
#include "constancia/Sha256Sums.h"
#include "platform/AppContext.h"
#include "platform/Errors.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace {

QByteArray LeeArchivo(const QString &Ruta)
{
    QFile archivo(Ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer el archivo %1: %2").arg(Ruta, archivo.errorString()));
    return archivo.readAll();
}

void Guarda(QFile &Archivo, const QByteArray &Contenido)
{
    if (Archivo.write(Contenido) != Contenido.size())
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo %1: %2").arg(Archivo.fileName(), Archivo.errorString()));
}

}  // namespace

namespace FirmaDigital {

QString Huella(const QByteArray &Manifiesto)
{
    return QString::fromLatin1(QCryptographicHash::hash(Manifiesto, QCryptographicHash::Sha256).toHex());
}

QString Razon(const QString &Huella)
{
    return QStringLiteral("Constancia de transmisión. Huella del paquete (SHA-256 de SHA256SUMS): ") + Huella;
}

void FirmaCarpeta(const CertificadoEstacion &Certificado, const QString &Carpeta)
{
    const QDir carpeta(Carpeta);
    const QStringList pdfs = carpeta.entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")}, QDir::Files,
                                               QDir::Name);
    if (pdfs.isEmpty())
        throw EInOutError(QStringLiteral("No hay una constancia en PDF en %1.").arg(Carpeta));
    QByteArray manifiesto;
    for (const Sha256Sums::Entrada &entrada : Sha256Sums::Lee(LeeArchivo(carpeta.filePath(kManifiesto)))) {
        if (!pdfs.contains(entrada.nombre))
            manifiesto += Sha256Sums::Linea(entrada.hash, entrada.nombre).toUtf8();
    }
    EscrituraAtomica escritura;
    for (const QString &nombre : pdfs) {
        const QByteArray pdf = LeeArchivo(carpeta.filePath(nombre));
        if (!FirmaPdf::Firmas(pdf).isEmpty())
            throw EInOutError(QStringLiteral("El PDF %1 ya está firmado.").arg(carpeta.filePath(nombre)));
        Guarda(escritura.Archivo(carpeta.filePath(nombre)),
               FirmaPdf::Firma(Certificado, pdf, Razon(Huella(manifiesto)), AppContext::now()));
    }
    Guarda(escritura.Archivo(carpeta.filePath(kManifiesto)), manifiesto);
    Guarda(escritura.Archivo(carpeta.filePath(kFirmaManifiesto)), FirmaCms::Firma(Certificado, manifiesto));
    escritura.Confirma();
}

}  // namespace FirmaDigital

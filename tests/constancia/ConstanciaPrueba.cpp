#include "constancia/ConstanciaPrueba.h"

#include "clips/GeneracionFidelos.h"
#include "common/AudioFixtures.h"
#include "constancia/Constancia.h"
#include "constancia/FirmaDigital.h"

#include <QFileInfo>
#include <QtTest>

namespace ConstanciaPrueba {

QString Escribe(const QString &Carpeta, const CertificadoEstacion *Certificado)
{
    const QDate dia(2012, 1, 15);
    QList<RenglonConstancia> renglones;
    const QList<std::pair<QTime, qint64>> airings{{QTime(10, 1), 3000}, {QTime(10, 30), 5000}, {QTime(11, 0), 0}};
    for (const auto &[hora, ms] : airings) {
        RenglonConstancia renglon;
        renglon.fecha = QDateTime(dia, hora);
        renglon.duracionMs = ms;
        renglon.clave = QStringLiteral("SPOT-01");
        renglon.titulo = QStringLiteral("Anuncio \"Primavera\", versión 30");
        if (ms > 0) {
            AudioFixtures::Tone tono;
            tono.seconds = double(ms) / 1000;
            const QString clip = NombreFidelo(Carpeta, kEstacion, renglon.fecha);
            if (!AudioFixtures::makeTone(clip, tono))
                qFatal("cannot make %s", qPrintable(clip));
        }
        renglones << renglon;
    }
    const DatosConstancia datos = Constancia::Prepara(kEstacion, dia, dia, QString(), renglones, Carpeta);
    if (!Constancia::Escribe(datos, Carpeta))
        qFatal("the Constancia was not written");
    if (Certificado)
        FirmaDigital::FirmaCarpeta(*Certificado, Carpeta);
    return Constancia::Nombres(datos, Carpeta).pdf;
}

}  // namespace ConstanciaPrueba

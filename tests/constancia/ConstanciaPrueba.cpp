/*
 * Builds a small Constancia for other tests to examine. The rows come first, with a tone file made
 * for each airing that has a length, because Prepara is given Destino as the folder where the
 * clips lie. Escribe then writes the document under the same folder. A clip or Constancia that
 * cannot be made ends the test program through qFatal, so the returned folder needs no check.
 */
#include "constancia/ConstanciaPrueba.h"

#include "clips/GeneracionFidelos.h"
#include "common/AudioFixtures.h"
#include "constancia/Constancia.h"

#include <QtTest>

namespace ConstanciaPrueba {

QString Escribe(const QString &Destino, const CertificadoEstacion *Certificado)
{
    const QDate dia(2012, 1, 15);
    QList<RenglonConstancia> renglones;
    // The length in milliseconds decides the clip: 3000 gives a tone of 3.0 seconds, and 0 leaves
    // the 11:00 airing without one.
    const QList<std::pair<QTime, qint64>> transmisiones{{QTime(10, 1), 3000}, {QTime(10, 30), 5000}, {QTime(11, 0), 0}};
    for (const auto &[hora, ms] : transmisiones) {
        RenglonConstancia renglon;
        renglon.fecha = QDateTime(dia, hora);
        renglon.duracionMs = ms;
        renglon.clave = QStringLiteral("SPOT-01");
        renglon.titulo = QStringLiteral("Anuncio \"Primavera\", versión 30");
        if (ms > 0) {
            AudioFixtures::Tone tono;
            tono.seconds = double(ms) / 1000;
            const QString clip = NombreFidelo(Destino, kEstacion, renglon.fecha);
            if (!AudioFixtures::makeTone(clip, tono))
                qFatal("cannot make %s", qPrintable(clip));
        }
        renglones << renglon;
    }
    IdentidadEstacion identidad;
    identidad.nombre = kEstacion;
    identidad.zonaHoraria = QStringLiteral("America/Mexico_City");
    const DatosConstancia datos = Constancia::Prepara(identidad, EmisionConstancia(), dia, dia, QString(), renglones,
                                                      int(renglones.size()), Destino);
    const std::optional<ConstanciaEscrita> escrita =
        Constancia::Escribe(datos, Destino, SiExisteConstancia::Falla, {}, Certificado);
    if (!escrita)
        qFatal("the Constancia was not written");
    return escrita->carpeta;
}

}  // namespace ConstanciaPrueba

/*
 * Estimates the size of a batch and words the question put to the user before it starts.
 * EstimaLote measures one recording, the one that holds the first spot, and applies its bytes per
 * second to the total length of the clips. Whatever cannot be measured stays at -1, and
 * TextoEstimacion then says so instead of giving a figure.
 */
#include "clips/EstimacionLote.h"

#include "core/FormatSettings.h"
#include "recordings/DuracionAudio.h"
#include "recordings/IndiceGrabaciones.h"

#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace {

const QString CRLF = QStringLiteral("\r\n");

QString Tamano(qint64 Bytes) { return FormatSettings::Locale().formattedDataSize(Bytes, 1, QLocale::DataSizeSIFormat); }

// Bytes per second of the recording that holds Momento; 0 when there is none to measure.
double BytesPorSegundo(const QString &RutaGrabex, const QDateTime &Momento)
{
    QString archivo;
    QDateTime inicio;
    int vistos = 0;
    FindRecordingFile(RutaGrabex, Momento, archivo, inicio, vistos);
    if (archivo.isEmpty())
        return 0;
    double segundos = 0;
    QString error;
    GetAudioDuration(archivo, segundos, error);
    // A recording whose length could not be read gives 0 here, which avoids a division by zero and
    // makes the caller leave the size unknown.
    return segundos > 0 ? double(QFileInfo(archivo).size()) / segundos : 0;
}

}  // namespace

EstimacionLote EstimaLote(const QString &RutaGrabex, const QList<SpotDelReporte> &Spots, int Margen,
                          const QString &Carpeta)
{
    EstimacionLote estimacion;
    estimacion.fidelos = int(Spots.size());
    const QStorageInfo disco(Carpeta);
    if (disco.isValid())
        estimacion.libres = disco.bytesAvailable();
    // The free space is filled in before the early returns, so it is reported even when no size
    // can be estimated.
    if (Spots.isEmpty())
        return estimacion;
    const double tasa = BytesPorSegundo(RutaGrabex, Spots.constFirst().fecha);
    if (tasa <= 0)
        return estimacion;
    qint64 segundos = 0;
    // The length is rounded up to whole seconds before the margins are added: 20500 ms with a
    // margin of 5 is 21 + 10 = 31 s.
    for (const SpotDelReporte &spot : Spots)
        segundos += (spot.duracionMs + 999) / 1000 + 2 * qint64(Margen);
    estimacion.bytes = qint64(tasa * double(segundos));
    return estimacion;
}

QString TextoEstimacion(const EstimacionLote &Estimacion, const QString &Carpeta, bool &Cabe)
{
    // An unknown size, held as -1, counts as fitting, so the warning appears only when both
    // figures are known and the clips exceed the space.
    Cabe = Estimacion.bytes < 0 || Estimacion.libres < 0 || Estimacion.bytes <= Estimacion.libres;
    QString texto =
        QStringLiteral("Se generarán %1 fidelos").arg(FormatSettings::Locale().toString(Estimacion.fidelos));
    texto += Estimacion.bytes >= 0
                 ? QStringLiteral(", que ocuparán unos ") + Tamano(Estimacion.bytes) + QLatin1Char('.')
                 : QStringLiteral(" (no se encontró una grabación con que estimar cuánto ocupan).");
    texto += CRLF + QStringLiteral("La carpeta:") + CRLF + QStringLiteral("  ") + Carpeta + CRLF;
    if (Estimacion.libres >= 0)
        texto += QStringLiteral("tiene ") + Tamano(Estimacion.libres) + QStringLiteral(" libres.");
    else
        texto += QStringLiteral("no informa su espacio libre.");
    if (!Cabe)
        texto += CRLF + CRLF + QStringLiteral("Los fidelos no caben en el espacio libre.");
    return texto + CRLF + CRLF
           + (Cabe ? QStringLiteral("¿Desea generarlos?") : QStringLiteral("¿Desea generarlos de todos modos?"));
}

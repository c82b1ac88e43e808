#include "DemoSpots.h"

#include "platform/Errors.h"
#include "verify/BibliotecaSpots.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QTemporaryFile>
#include <QtConcurrent>
#include <QtEndian>
#include <cmath>

namespace {

constexpr int SampleRate = 8000;
const QString kCambiada = QStringLiteral("CM-0215");
const QString kAnterior = QStringLiteral("CM-0215 anterior");

// A spot's samples at the recordings' rate, 16-bit mono.
QByteArray Muestras(const QString &Archivo)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", Archivo, "-f", "s16le", "-ac", "1", "-ar", QString::number(SampleRate), "-"});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        throw EInOutError(QStringLiteral("ffmpeg could not read %1: %2")
                              .arg(Archivo, QString::fromLocal8Bit(ffmpeg.readAllStandardError())));
    return ffmpeg.readAllStandardOutput();
}

// One hour: a quiet bed with a soft pip each second, and each spot added at its place (ms from the hour).
void EscribeHora(const QString &Archivo, const QList<std::pair<qint64, QByteArray>> &Spots)
{
    QByteArray hora(3600 * SampleRate * 2, Qt::Uninitialized);
    auto *muestras = reinterpret_cast<qint16 *>(hora.data());
    for (int i = 0; i < 3600 * SampleRate; ++i) {
        const double t = double(i % SampleRate) / SampleRate;
        double valor = 0.03 * std::sin(2 * M_PI * 220 * t);
        if (t < 0.05)
            valor += 0.05 * std::sin(2 * M_PI * 880 * t);
        muestras[i] = qint16(std::lround(valor * 32767));
    }
    for (const auto &[desdeMs, spot] : Spots) {
        const qsizetype inicio = desdeMs * SampleRate / 1000;  // before the hour for the tail of a spot begun before
        const auto *sonido = reinterpret_cast<const qint16 *>(spot.constData());
        for (qsizetype k = std::max<qsizetype>(0, -inicio); k < spot.size() / 2 && inicio + k < 3600 * SampleRate;
             ++k) {
            const int mezcla = int(muestras[inicio + k] * 0.3) + int(qFromLittleEndian(sonido[k]) * 0.8);
            muestras[inicio + k] = qint16(std::clamp(mezcla, -32768, 32767));
        }
    }
    QTemporaryFile pcm;
    if (!pcm.open() || pcm.write(hora) != hora.size() || !pcm.flush())
        throw EInOutError(QStringLiteral("No temporary file for the demo's recordings"));
    QFile::remove(Archivo);  // a hard link to the shared hour: never written through
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "s16le", "-ar", QString::number(SampleRate), "-ac", "1", "-i",
                  pcm.fileName(), "-c:a", "aac", "-aac_coder", "fast", "-b:a", "32k", Archivo});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        throw EInOutError(QStringLiteral("ffmpeg could not make %1: %2")
                              .arg(Archivo, QString::fromLocal8Bit(ffmpeg.readAllStandardError())));
}

}  // namespace

void DemoLibrary(NvkConnection &Config, const QString &Carpeta, const QDate &Dia)
{
    BibliotecaSpots biblioteca(&Config);
    for (const QFileInfo &archivo : QDir(Carpeta).entryInfoList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name)) {
        if (archivo.completeBaseName() == kAnterior) {
            const VersionSpot anterior =
                biblioteca.Agrega(-1, kCambiada, archivo.filePath(), QStringLiteral("Precio anterior"),
                                  QStringLiteral("La sala a 5,500 pesos"));
            biblioteca.TerminaVigencia(anterior.id, Dia.addDays(-1));
        } else {
            biblioteca.Agrega(-1, archivo.completeBaseName(), archivo.filePath(),
                              archivo.completeBaseName() == kCambiada ? QStringLiteral("Precio nuevo") : QString());
        }
    }
}

void DemoAiredDay(const QString &Root, const QDate &Dia, const QList<DemoLogRow> &Rows, const QString &Carpeta)
{
    QHash<QString, QByteArray> spots;
    for (const QFileInfo &archivo : QDir(Carpeta).entryInfoList({QStringLiteral("*.wav")}, QDir::Files))
        spots.insert(archivo.completeBaseName(), Muestras(archivo.filePath()));
    QList<QList<std::pair<qint64, QByteArray>>> horas(24);
    QList<bool> primero(24, true);
    for (const DemoLogRow &row : Rows) {
        if (row.tipoAudio != 2 || row.fecha.date() != Dia || !spots.contains(row.clave))
            continue;
        const int h = row.fecha.time().hour();
        QByteArray sonido = spots.value(h == 15 && row.clave == kCambiada ? kAnterior : row.clave);
        const bool elPrimero = std::exchange(primero[h], false);
        if (h == 11 && elPrimero)
            continue;  // logged, never aired
        if (h == 9 && elPrimero)
            sonido.truncate(qsizetype(sonido.size() * 0.4) & ~qsizetype(1));  // cut short
        // The automation's latency: it sounds a quarter of a second after the logged start. A spot that runs
        // past the hour goes on in the next hour's recording.
        const qint64 desde = row.fecha.time().msecsSinceStartOfDay() - h * 3600000LL + 250;
        horas[h].append({desde, sonido});
        if (h < 23 && desde + sonido.size() / 2 * 1000 / SampleRate > 3600000)
            horas[h + 1].append({desde - 3600000, sonido});
    }
    const QString mes = QDir(Root).filePath(Dia.toString(QStringLiteral("yyyy MM")));
    const auto archivo = [&](int h) {
        return QDir(mes).filePath(QStringLiteral("GRABEX ") + Dia.toString(QStringLiteral("yyyyMMdd"))
                                  + QStringLiteral("_%1").arg(h, 2, 10, QLatin1Char('0')) + QStringLiteral("0000.m4a"));
    };
    QFile::remove(archivo(4));  // the logger stopped for an hour
    QList<int> conGrabacion;
    for (int h = 0; h < 24; ++h) {
        if (h != 4)
            conGrabacion << h;
    }
    // An hour takes the encoder some 15 s of one core: the hours are encoded side by side, one per core.
    QMutex guarda;
    QString falla;
    QtConcurrent::blockingMap(conGrabacion, [&](int h) {
        try {
            EscribeHora(archivo(h), horas[h]);
        } catch (const Exception &error) {
            const QMutexLocker bloqueo(&guarda);
            falla = error.message();
        }
    });
    if (!falla.isEmpty())
        throw EInOutError(falla);
}

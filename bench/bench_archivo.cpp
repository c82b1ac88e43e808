// Speed of the archive scan: a month of one-hour recordings (744 by default) scanned for coverage and dead
// air, against `ffmpeg -af silencedetect` over the same files in the same run, two ffmpeg processes at a
// time as the scan uses both cores. Prints each as times real time and their ratio; fails when the scan is
// slower than 300 times real time.
//
//   bench_archivo [HORAS]    (one recording per hour of March 2026, hard links of one hour of 44.1 kHz
//                             stereo AAC at 128 kb/s)
//
// A quick run scans 3 recordings of two minutes.

#include "AudioBenchFile.h"
#include "QuickBench.h"

#include "recordings/EscaneoArchivo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <deque>

#include <unistd.h>

namespace {

constexpr double kMinimoVecesTiempoReal = 300;

// Runs ffmpeg's silence detection on every file, Simultaneos processes at a time; false when one fails.
bool SilenceDetect(const QStringList &Archivos, int Simultaneos)
{
    std::deque<QString> pendientes(Archivos.cbegin(), Archivos.cend());
    std::vector<std::unique_ptr<QProcess>> corriendo;
    bool bien = true;
    while (!pendientes.empty() || !corriendo.empty()) {
        while (!pendientes.empty() && int(corriendo.size()) < Simultaneos) {
            auto proceso = std::make_unique<QProcess>();
            proceso->start(QStringLiteral("ffmpeg"), {"-v", "error", "-nostats", "-i", pendientes.front(), "-af",
                                                      "silencedetect=n=-50dB:d=10", "-f", "null", "-"});
            pendientes.pop_front();
            corriendo.push_back(std::move(proceso));
        }
        corriendo.front()->waitForFinished(-1);
        bien = bien && corriendo.front()->exitStatus() == QProcess::NormalExit && corriendo.front()->exitCode() == 0;
        corriendo.erase(corriendo.begin());
    }
    return bien;
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);  // the progress window of the scan
    const int horas = argc > 1 ? app.arguments()[1].toInt() : QuickBench::pick(744, 3);
    if (horas < 1 || horas > 744) {
        std::fprintf(stderr, "HORAS must be 1 to 744\n");
        return 2;
    }
    const QString base = AudioBench::recording();
    if (base.isEmpty()) {
        std::fprintf(stderr, "the recording could not be made\n");
        return 1;
    }
    const double segundosPorArchivo = QuickBench::pick(3600.0, 120.0);

    const QTemporaryDir raiz;
    const QString mes = raiz.filePath(QStringLiteral("2026 03"));
    QDir().mkpath(mes);
    QStringList archivos;
    const QDateTime primera(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    for (int h = 0; h < horas; ++h) {
        const QString archivo =
            mes + primera.addSecs(h * 3600).toString(QStringLiteral("'/GRABEX_'yyyyMMdd_HHmmss'.m4a'"));
        if (::link(QFile::encodeName(base).constData(), QFile::encodeName(archivo).constData()) != 0
            && !QFile::copy(base, archivo)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(archivo));
            return 1;
        }
        archivos << archivo;
    }
    const double audio = horas * segundosPorArchivo;
    std::printf("%d recordings of %.0f s (%.1f hours of audio), %d threads\n", horas, segundosPorArchivo, audio / 3600,
                QThread::idealThreadCount());
    std::fflush(stdout);

    QElapsedTimer reloj;
    reloj.start();
    MesArchivo resultado;
    {
        EscaneoArchivo escaneo(raiz.path(), ParametrosSilencio{}, raiz.filePath(QStringLiteral("cache.db")));
        resultado = escaneo.EscaneaMes(QDate(2026, 3, 1));
    }
    const double escaneo = reloj.nsecsElapsed() / 1e9;
    // The recording is joined from one-minute pieces without re-encoding, each a frame or two longer than its
    // minute: consecutive hours overlap by a few seconds. Every hour must be recorded whole all the same.
    const double porHora = std::min(segundosPorArchivo, 3600.0) - 1;
    const int presentes = int(std::count_if(resultado.horas.cbegin(), resultado.horas.cend(),
                                            [&](const HoraArchivo &h) { return h.segundosCubiertos >= porHora; }));
    if (presentes != horas || !resultado.silencios.isEmpty()) {
        std::fprintf(stderr, "the scan saw %d recorded hours of %d and %lld stretches of dead air\n", presentes, horas,
                     qlonglong(resultado.silencios.size()));
        return 1;
    }

    reloj.restart();
    if (!SilenceDetect(archivos, QThread::idealThreadCount()))
        return 1;
    const double referencia = reloj.nsecsElapsed() / 1e9;

    reloj.restart();
    {
        EscaneoArchivo escaneo(raiz.path(), ParametrosSilencio{}, raiz.filePath(QStringLiteral("cache.db")));
        escaneo.EscaneaMes(QDate(2026, 3, 1));
    }
    const double enCache = reloj.nsecsElapsed() / 1e9;

    const double veces = audio / escaneo;
    std::printf("scan: %.1f s, %.0f x real time (limit %.0f x)\n", escaneo, veces, kMinimoVecesTiempoReal);
    std::printf("ffmpeg silencedetect: %.1f s, %.0f x real time\n", referencia, audio / referencia);
    std::printf("scan / ffmpeg time: %.2f\n", escaneo / referencia);
    std::printf("second scan, from the cache: %.2f s\n", enCache);
    return QuickBench::exitStatus(veces >= kMinimoVecesTiempoReal);
}

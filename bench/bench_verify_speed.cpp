// Speed of the airing check against ffmpeg decoding the same audio, in the same run, on a day of
// airings (200 spots of 30 s in breaks, in 24 hour-long recordings made by the test set's builder):
//
// - a day: every airing checked by one run (as a monthly Constancia or "Verificar al aire" on a day's
//   report does), against ffmpeg decoding the whole day to nothing, hour by hour. Limit 1.0: each part of
//   an hour is decoded once, however many spots it holds, and only the parts the spots need.
// - single checks: every airing checked by a run of its own (nothing decoded before it), against ffmpeg
//   decoding the same windows (the spot and 30 s either side, 20 windows per ffmpeg run so that starting
//   the process weighs little). Limit 1.0.
//
//   bench_verify_speed [DAY_FOLDER]    (built when missing, which takes some minutes)
//
// A quick run checks the 4 airings of one hour, built in a folder of its own.

#include "QuickBench.h"
#include "RunQuiet.h"
#include "TestSet.h"

#include "verify/VerificaAire.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kWindow = 30;
constexpr int kPerRun = 20;

// The recording holding an airing: the builder's recordings start on the hour.
QString RecordingOf(const QString &root, const TestSet::Case &c)
{
    const QDateTime start(c.logged.date(), QTime(c.logged.time().hour(), 0), c.logged.timeSpec());
    return root + QLatin1Char('/') + start.toString(QStringLiteral("yyyy MM")) + QStringLiteral("/Grabex_")
           + start.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".m4a");
}

SolicitudVerificacion RequestFor(const QString &root, const TestSet::Case &c)
{
    return {root, c.reference, c.logged, qint64(c.duration * 1000), kWindow};
}

// ffmpeg decoding the windows of the airings to nothing, kPerRun windows a process; false when it fails.
bool FfmpegWindows(const QString &root, const QList<TestSet::Case> &airings)
{
    for (qsizetype first = 0; first < airings.size(); first += kPerRun) {
        QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")};
        const qsizetype count = std::min<qsizetype>(kPerRun, airings.size() - first);
        for (qsizetype i = first; i < first + count; ++i) {
            const TestSet::Case &c = airings.at(i);
            const QTime hour(c.logged.time().hour(), 0);
            const double start = hour.msecsTo(c.logged.time()) / 1000.0 - kWindow;
            arguments << QStringLiteral("-ss") << QString::number(std::max(0.0, start)) << QStringLiteral("-t")
                      << QString::number(c.duration + 2 * kWindow) << QStringLiteral("-i") << RecordingOf(root, c);
        }
        for (qsizetype i = 0; i < count; ++i)
            arguments << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i) << QStringLiteral("-f")
                      << QStringLiteral("null") << QStringLiteral("-");
        if (!runQuiet(QStringLiteral("ffmpeg"), arguments))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QTemporaryDir quickSet;  // where a quick run builds a small day of its own
    const QString folder =
        argc > 1 ? app.arguments()[1]
                 : QuickBench::pick(QDir::tempPath() + QStringLiteral("/fidelos-verify-bench-day"), quickSet.path());
    if (!QFileInfo::exists(folder + QStringLiteral("/manifest.tsv"))) {
        std::printf("building the day of airings in %s\n", qPrintable(folder));
        std::fflush(stdout);
        const QString error =
            TestSet::buildDay(folder, QuickBench::pick(200, 4), QuickBench::pick(24, 1), 7, QuickBench::pick(30, 20));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    QString error;
    const QList<TestSet::Case> airings = TestSet::read(folder, error);
    if (airings.isEmpty()) {
        std::fprintf(stderr, "no airings in the day: %s\n", qPrintable(error));
        return 1;
    }
    const QString root = TestSet::recordings(folder);
    QStringList hours;
    for (QDirIterator it(root, {QStringLiteral("*.m4a")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        hours << it.next();

    // A day in one run.
    QElapsedTimer clock;
    clock.start();
    VerificadorAire day;
    int verified = 0;
    for (const TestSet::Case &c : airings)
        verified += day.Verifica(RequestFor(root, c)).estado == EstadoAire::Verified;
    const double ownDay = clock.restart() / 1000.0;
    for (const QString &hour : hours) {
        if (!runQuiet(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", hour, "-f", "null", "-"})) {
            std::fprintf(stderr, "ffmpeg failed on %s\n", qPrintable(hour));
            return 1;
        }
    }
    const double ffmpegDay = clock.restart() / 1000.0;

    // Each airing in a run of its own.
    int verifiedAlone = 0;
    for (const TestSet::Case &c : airings) {
        VerificadorAire alone;
        verifiedAlone += alone.Verifica(RequestFor(root, c)).estado == EstadoAire::Verified;
    }
    const double ownSingle = clock.restart() / 1000.0;
    if (!FfmpegWindows(root, airings)) {
        std::fprintf(stderr, "ffmpeg failed on the windows\n");
        return 1;
    }
    const double ffmpegSingle = clock.elapsed() / 1000.0;

    const double dayRatio = ownDay / ffmpegDay, singleRatio = ownSingle / ffmpegSingle;
    std::printf(
        "a day: %lld spots of %.0f s in %lld recordings checked in one run (%d verified, %.0f s of recordings "
        "decoded) in %.2f s; ffmpeg decoding the whole day %.2f s; ratio %.2f (limit 1.0)\n",
        qsizetype(airings.size()), airings.first().duration, qsizetype(hours.size()), verified,
        day.SegundosDeGrabacionLeidos(), ownDay, ffmpegDay, dayRatio);
    std::printf(
        "single checks: the same spots one run each (%d verified) in %.2f s; ffmpeg decoding their windows "
        "%.2f s; ratio %.2f (limit 1.0)\n",
        verifiedAlone, ownSingle, ffmpegSingle, singleRatio);
    return QuickBench::exitStatus(dayRatio <= 1.0 && singleRatio <= 1.0);
}

// Speed of the airing check: 1,000 checks of 30-second spots (the aired spots of the test set, taken in
// turn) against ffmpeg decoding the same recording windows (60 s around each spot plus the spot, batches of
// 20 windows per ffmpeg run, so that starting the process weighs little). Prints the ratio; fails above 1.5.
//
//   bench_verify_speed [SET_FOLDER]    (built when missing: 64 cases of 30 s)
//
// A quick run makes 20 checks on 2 cases of 20 s built in a folder of its own.

#include "QuickBench.h"
#include "TestSet.h"

#include "verify/VerificaAire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const int kChecks = QuickBench::pick(1000, 20);
constexpr int kWindow = 30;
constexpr int kPerRun = 20;

// The recording holding an aired case's window: the builder starts it one minute before the logged moment.
QString RecordingOf(const QString &root, const TestSet::Case &c)
{
    const QDateTime start = c.logged.addSecs(-60);
    return root + QLatin1Char('/') + start.toString(QStringLiteral("yyyy MM")) + QStringLiteral("/Grabex_")
           + start.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".m4a");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QTemporaryDir quickSet;  // where a quick run builds a small set of its own
    const QString folder =
        argc > 1 ? app.arguments()[1]
                 : QuickBench::pick(QDir::tempPath() + QStringLiteral("/fidelos-verify-bench-set"), quickSet.path());
    if (!QFileInfo::exists(folder + QStringLiteral("/manifest.tsv"))) {
        std::printf("building the test set in %s\n", qPrintable(folder));
        std::fflush(stdout);
        const QString error = TestSet::build(folder, QuickBench::pick(64, 2), 7, QuickBench::pick(30, 20));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    QString error;
    QList<TestSet::Case> aired;
    for (const TestSet::Case &c : TestSet::read(folder, error))
        if (c.kind == QLatin1String("aired"))
            aired << c;
    if (aired.isEmpty()) {
        std::fprintf(stderr, "no aired spots in the set: %s\n", qPrintable(error));
        return 1;
    }
    const QString root = TestSet::recordings(folder);

    QElapsedTimer clock;
    clock.start();
    VerificadorAire verificador;
    int verified = 0;
    for (int i = 0; i < kChecks; ++i) {
        const TestSet::Case &c = aired.at(i % aired.size());
        const auto r = verificador.Verifica({root, c.reference, c.logged, qint64(c.duration * 1000), kWindow});
        verified += r.estado == EstadoAire::Verified;
    }
    const double own = clock.restart() / 1000.0;

    for (int first = 0; first < kChecks; first += kPerRun) {
        QStringList arguments{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")};
        const int count = std::min(kPerRun, kChecks - first);
        for (int i = first; i < first + count; ++i) {
            const TestSet::Case &c = aired.at(i % aired.size());
            arguments << QStringLiteral("-ss") << QString::number(60 - kWindow) << QStringLiteral("-t")
                      << QString::number(c.duration + 2 * kWindow) << QStringLiteral("-i") << RecordingOf(root, c);
        }
        for (int i = 0; i < count; ++i)
            arguments << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i) << QStringLiteral("-f")
                      << QStringLiteral("null") << QStringLiteral("-");
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
        if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0) {
            std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
            return 1;
        }
    }
    const double reference = clock.elapsed() / 1000.0;
    const double ratio = own / reference;
    std::printf(
        "airing check: %d spots of %.0f s (%d verified, %d references decoded) in %.2f s; ffmpeg decoding "
        "the same windows %.2f s; ratio %.2f (limit 1.5)\n",
        kChecks, aired.first().duration, verified, verificador.ReferenciasLeidas(), own, reference, ratio);
    return QuickBench::exitStatus(ratio <= 1.5);
}

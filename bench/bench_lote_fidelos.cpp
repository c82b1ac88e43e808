// A batch of proof clips from a month of hourly recordings (744 files in the month folder), through the
// program's CutClip, as the batch cuts them: every clip is looked up, cut by our mp4box and read back.
// The figures: clips per second over the first 100 clips and over all of them (5,000 by default, or the
// count given as the first argument), the time of one lookup (the two searches of the month folder) at
// 744 files, and the cut against ffmpeg's stream copy of the same clips. The time per clip must not grow
// with the number of clips already written into the folder: the exit status is non-zero when the last
// 100 clips took more than 1.5 times as long as the first 100, or when a cut takes more than 1.5 times
// ffmpeg's. The recordings are short (the archive's shape, not its hours, is what the lookup sees): one
// 30-second recording copied under the 744 names of January 2012.

#include "QuickBench.h"
#include "RunQuiet.h"
#include "clips/OndaraUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {

constexpr int recordingSeconds = 30;
constexpr int hours = 31 * 24;

// Clip i: a 6-second spot of hour i mod 744, at a second that moves with i, with a 3-second margin.
QDateTime spotOf(int i)
{
    const QDateTime hour = AppContext::wallClock(QDate(2012, 1, 1), QTime(0, 0)).addSecs(qint64(i % hours) * 3600);
    return hour.addSecs(3 + (i / hours) % (recordingSeconds - 15));
}
constexpr int spotMs = 6000;
constexpr int margin = 3;

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const int total = argc > 1 ? std::max(200, QString::fromLocal8Bit(argv[1]).toInt()) : QuickBench::pick(5000, 200);
    const QString mp4box = QCoreApplication::applicationDirPath() + "/mp4box";
    if (!QFileInfo(mp4box).isExecutable()) {
        std::fprintf(stderr, "%s is missing\n", qPrintable(mp4box));
        return 1;
    }
    QTemporaryDir work;
    AppContext::setAppDir(work.path());
    IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), mp4box);

    const QString root = QDir(work.path()).filePath(QStringLiteral("grabex"));
    const QDir month(root + QStringLiteral("/2012 01"));
    QDir().mkpath(month.path());
    const QString model = work.filePath(QStringLiteral("modelo.m4a"));
    if (!runQuiet("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                             QStringLiteral("sine=f=440:r=44100:d=%1").arg(recordingSeconds), "-ac", "2", "-c:a", "aac",
                             "-b:a", "128k", model}))
        return 1;
    for (int h = 0; h < hours; ++h) {
        const QDateTime start = AppContext::wallClock(QDate(2012, 1, 1), QTime(0, 0)).addSecs(qint64(h) * 3600);
        if (!QFile::copy(model, month.filePath(QStringLiteral("Grabex ") + start.toString("yyyyMMdd_HHmmss") + ".m4a")))
            return 1;
    }
    out << QStringLiteral("%1 hourly recordings of %2 s in %3\n").arg(hours).arg(recordingSeconds).arg(month.path())
        << Qt::flush;

    // The lookup alone: both searches of the month folder for a clip.
    QElapsedTimer timer;
    constexpr int lookups = 200;
    timer.start();
    for (int i = 0; i < lookups; ++i) {
        IntervaloClip intervalo;
        QString conDiagonal;
        QStringList errors;
        if (!BuscaGrabacionesDelClip(root, spotOf(i * 7), spotMs, margin, errors, intervalo, conDiagonal)) {
            std::fprintf(stderr, "lookup failed: %s\n", qPrintable(errors.join(QLatin1Char('\n'))));
            return 1;
        }
    }
    const double lookupMs = timer.nsecsElapsed() / 1e6 / lookups;

    // The batch: every clip into one folder, as the batch writes them.
    const QString clips = work.filePath(QStringLiteral("fidelos"));
    QDir().mkpath(clips);
    QStringList errors;
    qint64 firstHundredNs = 0, lastHundredNs = 0, allNs = 0;
    for (int i = 0; i < total; ++i) {
        QString destination = clips + QStringLiteral("/Radio_%1.m4a").arg(i);
        timer.start();
        if (!CutClip(root, destination, margin, spotOf(i), spotMs, errors)) {
            std::fprintf(stderr, "clip %d failed: %s\n", i, qPrintable(errors.join(QLatin1Char('\n'))));
            return 1;
        }
        const qint64 ns = timer.nsecsElapsed();
        allNs += ns;
        if (i < 100)
            firstHundredNs += ns;
        if (i >= total - 100)
            lastHundredNs += ns;
        if ((i + 1) % 500 == 0)
            out << QStringLiteral("  %1 clips, %2 clips/s so far\n").arg(i + 1).arg((i + 1) / (allNs / 1e9), 0, 'f', 1)
                << Qt::flush;
    }

    // The reference: ffmpeg's stream copy of the first 100 clips.
    qint64 ffmpegNs = 0;
    for (int i = 0; i < 100; ++i) {
        const QDateTime spot = spotOf(i);
        const QDateTime hourStart(spot.date(), QTime(spot.time().hour(), 0), spot.timeSpec());
        const qint64 from = hourStart.secsTo(spot) - margin;
        const QString source = month.filePath(QStringLiteral("Grabex ") + hourStart.toString("yyyyMMdd_HHmmss") + ".m4a");
        timer.start();
        if (!runQuiet("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(from), "-to",
                                 QString::number(from + spotMs / 1000 + 2 * margin), "-i", source, "-c", "copy",
                                 work.filePath(QStringLiteral("ffmpeg.m4a"))}))
            return 1;
        ffmpegNs += timer.nsecsElapsed();
    }

    const double growth = double(lastHundredNs) / double(firstHundredNs);
    const double ratio = double(firstHundredNs) / double(ffmpegNs);
    out << QStringLiteral("lookup of a clip's recordings among %1 files: %2 ms\n").arg(hours).arg(lookupMs, 0, 'f', 2)
        << QStringLiteral("clips/s over the first 100: %1   over all %2: %3   last 100 / first 100: %4\n")
               .arg(100 / (firstHundredNs / 1e9), 0, 'f', 1)
               .arg(total)
               .arg(total / (allNs / 1e9), 0, 'f', 1)
               .arg(growth, 0, 'f', 2)
        << QStringLiteral("first 100 clips: CutClip %1 s   ffmpeg -c copy %2 s   ratio CutClip/ffmpeg: %3\n")
               .arg(firstHundredNs / 1e9, 0, 'f', 2)
               .arg(ffmpegNs / 1e9, 0, 'f', 2)
               .arg(ratio, 0, 'f', 3);
    return QuickBench::exitStatus(growth <= 1.5 && ratio <= 1.5);
}

// A batch of proof clips from a month of hourly recordings (744 files in the month folder), cut as the
// program's batch cuts them (CortaFidelos: the archive indexed, the cutting settings read and our mp4box
// started once for the whole batch; every clip looked up, cut and read back), into one folder.
// The figures:
//   - a clip's lookup (the two searches for its recordings): the first one of the index, which lists the
//     month folder, and the mean of 200 more answered from the index;
//   - the time per clip at 100, 1,000 and 5,000 clips of one batch (5,000 by default, or the count given
//     as the first argument): the mean over all the clips so far and over the last 100 of them, elapsed
//     and in processor time (the program's and the tool's). Flat figures show that a clip costs no more
//     for the clips written before it; the processor time shows it also on a machine whose other work
//     comes and goes during the batch, which stretches the elapsed time alone;
//   - clips/s over the first 100 clips and over all of them, in the form the benchmark printed before the
//     batch had an index, so that the figures of earlier builds compare line by line;
//   - the processor time of a clip over the whole batch, the program's own and that of mp4box;
//   - the cut against ffmpeg's stream copy of the same clips.
// The exit status is non-zero when the last 100 clips took more than 1.5 times the processor time of the
// first 100, or when a cut takes more than 1.5 times ffmpeg's. The recordings are short (the archive's shape, not its
// hours, is what the lookup sees): one 30-second recording copied under the 744 names of January 2012.

#include "QuickBench.h"
#include "RunQuiet.h"
#include "clips/DestinoFidelos.h"
#include "clips/GeneracionFidelos.h"
#include "clips/OndaraUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <vector>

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

// Milliseconds per clip of clips [from, to), given when each clip ended (ms from the batch's start).
double msPerClip(const std::vector<double> &endMs, int from, int to)
{
    const double start = from == 0 ? 0 : endMs[size_t(from - 1)];
    return (endMs[size_t(to - 1)] - start) / (to - from);
}

// Processor seconds of this process (RUSAGE_SELF) or of its children that have ended (RUSAGE_CHILDREN).
double cpuSeconds(int who)
{
    rusage used{};
    getrusage(who, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e6;
}

// Processor seconds of the children still running (the cutting tool kept for the batch): their own and
// that of their jobs that have ended, from /proc, since getrusage counts a child only once it has ended.
double runningChildrenCpuSeconds()
{
    double ticks = 0;
    const QStringList threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(thread));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &pid : children.readAll().simplified().split(' ')) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
            if (pid.isEmpty() || !stat.open(QIODevice::ReadOnly))
                continue;
            // After the name: state, ppid, ..., utime, stime, cutime, cstime (fields 14 to 17 of the line).
            const QList<QByteArray> fields = stat.readAll().split(')').value(1).simplified().split(' ');
            for (int field : {11, 12, 13, 14})
                ticks += fields.value(field).toDouble();
        }
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double toolCpuSeconds() { return cpuSeconds(RUSAGE_CHILDREN) + runningChildrenCpuSeconds(); }

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the batch shows the program's progress window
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

    // The lookup alone: both searches for a clip's recordings, through one index as a batch makes them.
    QElapsedTimer timer;
    constexpr int lookups = 200;
    IndiceGrabaciones archive(root);
    double firstLookupMs = 0;
    timer.start();
    for (int i = 0; i <= lookups; ++i) {
        IntervaloClip intervalo;
        QStringList errors;
        if (!BuscaGrabacionesDelClip(archive, spotOf(i * 7), spotMs, margin, errors, intervalo)) {
            std::fprintf(stderr, "lookup failed: %s\n", qPrintable(errors.join(QLatin1Char('\n'))));
            return 1;
        }
        if (i == 0) {
            firstLookupMs = timer.nsecsElapsed() / 1e6;
            timer.start();
        }
    }
    const double lookupMs = timer.nsecsElapsed() / 1e6 / lookups;

    // The batch: every clip into one folder, the time at the end of each clip noted as the batch reports it.
    const QString clips = work.filePath(QStringLiteral("fidelos"));
    QDir().mkpath(clips);
    LoteFidelos lote;
    lote.reporteVacio = false;
    lote.nombreEstacion = QStringLiteral("Radio");
    lote.rutaGrabex = root;
    lote.margen = [] { return margin; };
    for (int i = 0; i < total; ++i)
        lote.filas.append({true, spotOf(i), spotMs, QString()});
    DestinoFidelos destino(clips, ReglaExistentes::Omitir);
    QStringList errors;
    std::vector<double> elapsedMs, processorMs;  // when each clip ended
    elapsedMs.reserve(size_t(total));
    processorMs.reserve(size_t(total));
    const double programBefore = cpuSeconds(RUSAGE_SELF), toolBefore = toolCpuSeconds();
    timer.start();
    CortaFidelos(
        lote, root + QLatin1Char('/'), clips + QLatin1Char('/'), destino, errors, [&](const FideloCortado &fidelo) {
            elapsedMs.push_back(timer.nsecsElapsed() / 1e6);
            processorMs.push_back((cpuSeconds(RUSAGE_SELF) - programBefore + toolCpuSeconds() - toolBefore) * 1000);
            if (!fidelo.errores.isEmpty() || fidelo.omitido)
                std::fprintf(stderr, "clip %zu failed: %s\n", elapsedMs.size(),
                             qPrintable(fidelo.errores.join(QLatin1Char('\n'))));
            if (elapsedMs.size() % 500 == 0)
                out << QStringLiteral("  %1 clips, %2 clips/s so far\n")
                           .arg(elapsedMs.size())
                           .arg(double(elapsedMs.size()) / (elapsedMs.back() / 1000), 0, 'f', 1)
                    << Qt::flush;
        });
    if (!errors.isEmpty() || int(elapsedMs.size()) != total)
        return 1;
    const double programMs = (cpuSeconds(RUSAGE_SELF) - programBefore) * 1000 / total;
    const double toolMs = (toolCpuSeconds() - toolBefore) * 1000 / total;

    // The reference: ffmpeg's stream copy of the first 100 clips.
    qint64 ffmpegNs = 0;
    for (int i = 0; i < 100; ++i) {
        const QDateTime spot = spotOf(i);
        const QDateTime hourStart(spot.date(), QTime(spot.time().hour(), 0), spot.timeSpec());
        const qint64 from = hourStart.secsTo(spot) - margin;
        const QString source =
            month.filePath(QStringLiteral("Grabex ") + hourStart.toString("yyyyMMdd_HHmmss") + ".m4a");
        timer.start();
        if (!runQuiet("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(from), "-to",
                                 QString::number(from + spotMs / 1000 + 2 * margin), "-i", source, "-c", "copy",
                                 work.filePath(QStringLiteral("ffmpeg.m4a"))}))
            return 1;
        ffmpegNs += timer.nsecsElapsed();
    }

    out << QStringLiteral("lookup of a clip's recordings among %1 files: first (lists the month) %2 ms, then %3 ms\n")
               .arg(hours)
               .arg(firstLookupMs, 0, 'f', 2)
               .arg(lookupMs, 0, 'f', 3)
        << QStringLiteral("ms per clip       elapsed               processor\n")
        << QStringLiteral("clips so far   all so far   last 100   all so far   last 100\n");
    QList<int> marks;
    for (int mark : {100, 1000, 5000}) {
        if (mark <= total)
            marks << mark;
    }
    if (!marks.contains(total))
        marks << total;
    for (int mark : marks) {
        out << QStringLiteral("%1   %2   %3   %4   %5\n")
                   .arg(mark, 12)
                   .arg(msPerClip(elapsedMs, 0, mark), 10, 'f', 2)
                   .arg(msPerClip(elapsedMs, mark - 100, mark), 8, 'f', 2)
                   .arg(msPerClip(processorMs, 0, mark), 10, 'f', 2)
                   .arg(msPerClip(processorMs, mark - 100, mark), 8, 'f', 2);
    }
    const double firstHundredMs = msPerClip(elapsedMs, 0, 100);
    const double growth = msPerClip(elapsedMs, total - 100, total) / firstHundredMs;
    const double processorGrowth = msPerClip(processorMs, total - 100, total) / msPerClip(processorMs, 0, 100);
    const double ratio = firstHundredMs * 100 / (ffmpegNs / 1e6);
    out << QStringLiteral("clips/s over the first 100: %1   over all %2: %3   last 100 / first 100: %4\n")
               .arg(1000 / firstHundredMs, 0, 'f', 1)
               .arg(total)
               .arg(1000 / msPerClip(elapsedMs, 0, total), 0, 'f', 1)
               .arg(growth, 0, 'f', 2)
        << QStringLiteral("processor time per clip: the program %1 ms, mp4box %2 ms   last 100 / first 100: %3\n")
               .arg(programMs, 0, 'f', 2)
               .arg(toolMs, 0, 'f', 2)
               .arg(processorGrowth, 0, 'f', 2)
        << QStringLiteral("first 100 clips: batch %1 s   ffmpeg -c copy %2 s   ratio batch/ffmpeg: %3\n")
               .arg(firstHundredMs / 10, 0, 'f', 2)
               .arg(ffmpegNs / 1e9, 0, 'f', 2)
               .arg(ratio, 0, 'f', 3);
    return QuickBench::exitStatus(processorGrowth <= 1.5 && ratio <= 1.5);
}

#pragma once
// The recording of the audio benchmarks and their reference: ffmpeg decoding the same file to nothing. The
// recording is a 440 Hz tone of one hour (two minutes in a quick run) whose last 2.5 s are silent, made
// once with ffmpeg (one minute encoded, copied end to end) and kept in the temporary folder for later runs.

#include "QuickBench.h"
#include "RunQuiet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

namespace AudioBench {

// The recording's path; empty when it could not be made.
inline QString recording()
{
    const int minutes = QuickBench::pick(60, 2);
    const QDir folder(QDir::temp().filePath(QStringLiteral("fidelos-audio-bench")));
    const QString recording = folder.filePath(QStringLiteral("%1min.m4a").arg(minutes));
    if (QFile::exists(recording))
        return recording;
    folder.mkpath(QStringLiteral("."));
    // Made in a folder of this run and moved into place whole: another benchmark may be making it meanwhile.
    const QTemporaryDir scratch(folder.filePath(QStringLiteral("making-XXXXXX")));
    const QString loud = scratch.filePath(QStringLiteral("loud.m4a"));
    const QString last = scratch.filePath(QStringLiteral("last.m4a"));
    const QString list = scratch.filePath(QStringLiteral("minutes.list"));
    const auto encode = [](const QString &expression, const QString &file) {
        return runQuiet(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                   QStringLiteral("aevalsrc=%1|%1:s=44100:d=60").arg(expression),
                                                   "-c:a", "aac", "-b:a", "128k", file});
    };
    if (!scratch.isValid() || !encode(QStringLiteral("0.5*sin(2*PI*440*t)"), loud)
        || !encode(QStringLiteral("0.5*sin(2*PI*440*t)*lt(t\\,57.5)"), last))
        return QString();
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 0; i < minutes - 1; ++i)
        listFile.write(QStringLiteral("file '%1'\n").arg(loud).toUtf8());
    listFile.write(QStringLiteral("file '%1'\n").arg(last).toUtf8());
    listFile.close();
    const QString made = scratch.filePath(QStringLiteral("made.m4a"));
    if (!runQuiet(QStringLiteral("ffmpeg"),
                  {"-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", made}))
        return QString();
    // Another run that moved its own copy first leaves the same recording.
    return QFile::rename(made, recording) || QFile::exists(recording) ? recording : QString();
}

// The best of three runs of work (a quick run makes one), in seconds.
template <class Work>
double bestRun(Work work)
{
    double best = 1e30;
    for (int i = 0; i < QuickBench::pick(3, 1); ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!work())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// Reference: `ffmpeg -i FILE -f null -`.
inline double ffmpegDecodeSeconds(const QString &file)
{
    return bestRun([&] { return runQuiet(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-f", "null", "-"}); });
}

}  // namespace AudioBench

#pragma once
// The one-hour recording of the audio benchmarks and their reference: ffmpeg decoding the same file to
// nothing. The recording is a 440 Hz tone whose last 2.5 s are silent, made once with ffmpeg (one minute
// encoded, copied end to end) and kept in the temporary folder for later runs.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace AudioBench {

inline bool runQuiet(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The recording's path; empty when it could not be made.
inline QString hourRecording()
{
    const QDir folder(QDir::temp().filePath(QStringLiteral("fidelos-audio-bench")));
    const QString hour = folder.filePath(QStringLiteral("hour.m4a"));
    if (QFile::exists(hour))
        return hour;
    folder.mkpath(QStringLiteral("."));
    const QString loud = folder.filePath(QStringLiteral("loud.m4a"));
    const QString last = folder.filePath(QStringLiteral("last.m4a"));
    const QString list = folder.filePath(QStringLiteral("hour.list"));
    const auto encode = [](const QString &expression, const QString &file) {
        return runQuiet(QStringLiteral("ffmpeg"),
                        {"-v", "error", "-y", "-f", "lavfi", "-i",
                         QStringLiteral("aevalsrc=%1|%1:s=44100:d=60").arg(expression), "-c:a", "aac", "-b:a", "128k",
                         file});
    };
    if (!encode(QStringLiteral("0.5*sin(2*PI*440*t)"), loud)
        || !encode(QStringLiteral("0.5*sin(2*PI*440*t)*lt(t\\,57.5)"), last))
        return QString();
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly))
        return QString();
    for (int i = 0; i < 59; ++i)
        listFile.write(QStringLiteral("file '%1'\n").arg(loud).toUtf8());
    listFile.write(QStringLiteral("file '%1'\n").arg(last).toUtf8());
    listFile.close();
    const QString partial = hour + QStringLiteral(".part.m4a");
    if (!runQuiet(QStringLiteral("ffmpeg"),
                  {"-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", partial}))
        return QString();
    return QFile::rename(partial, hour) ? hour : QString();
}

// The best of three runs of work, in seconds.
template <class Work>
double bestOfThree(Work work)
{
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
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
    return bestOfThree([&] {
        return runQuiet(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-f", "null", "-"});
    });
}

}  // namespace AudioBench

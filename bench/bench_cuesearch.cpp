// The automatic cue search on a one-hour recording whose last 2.5 s are silent, against ffmpeg decoding
// the whole file to nothing. The search reads only the quiet tail. Goal: under 5 % of the full decode.

#include "AudioBenchFile.h"
#include "QuickBench.h"
#include "audio/DecodeThread.h"

#include <QCoreApplication>
#include <atomic>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr double goal = 0.05;
    std::printf("preparing the recording...\n");
    std::fflush(stdout);
    const QString file = AudioBench::recording();
    if (file.isEmpty())
        return 1;
    const std::atomic<bool> never(false);
    double cue = 0;
    const double ours = AudioBench::bestRun([&] { return TDecodeThread::BuscaCue(file, 4000, never, cue); });
    const double reference = AudioBench::ffmpegDecodeSeconds(file);
    if (ours < 0 || reference <= 0)
        return 1;
    const double ratio = ours / reference;
    std::printf("cue search: %.3f s (cue %.3f s before the end); ffmpeg -f null: %.2f s; ratio %.4f (goal < %.2f)\n",
                ours, cue, reference, ratio, goal);
    return QuickBench::exitStatus(ratio < goal, 2);
}

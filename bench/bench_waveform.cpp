// The waveform summary of a one-hour recording (the strip's 2000 block maxima) against ffmpeg decoding
// the same file to nothing. Goal: at most 1.3 times the full decode.

#include "AudioBenchFile.h"
#include "QuickBench.h"
#include "audio/ObtenerMuestrasThread.h"
#include "platform/AudioEngine.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr double goal = 1.3;
    std::printf("preparing the recording...\n");
    std::fflush(stdout);
    const QString file = AudioBench::recording();
    if (file.isEmpty())
        return 1;
    AudioEngine::Init(0, 44100, AudioEngine::BASS_DEVICE_MONO);
    int blocks = 0;
    const double ours = AudioBench::bestRun([&] {
        QVector<int> samples;
        int error = 0;
        const std::atomic<bool> neverStopped{false};
        const bool ok = TObtenerMuestrasThread::ObtenerMuestras(file, neverStopped, samples, error);
        blocks = int(samples.size());
        return ok;
    });
    const double reference = AudioBench::ffmpegDecodeSeconds(file);
    if (ours < 0 || reference <= 0)
        return 1;
    const double ratio = ours / reference;
    std::printf("waveform summary: %.2f s (%d blocks); ffmpeg -f null: %.2f s; ratio %.3f (goal <= %.2f)\n", ours,
                blocks, reference, ratio, goal);
    return QuickBench::exitStatus(ratio <= goal, 2);
}

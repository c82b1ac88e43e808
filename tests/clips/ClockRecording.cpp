/*
 * Makes test recordings whose sound encodes the time, and reads that time back from a file.
 * Samples computed in make go through a temporary file to ffmpeg; read decodes to mono floats,
 * finds the pulses and turns the pitch after each into a second. Both directions must agree on the
 * pulse level, the 300 Hz base and the 100 Hz step. Outside programs all go through run, whose
 * exit code and crash flag tell callers whether to use the output.
 */
#include "ClockRecording.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace ClockRecording {

namespace {

constexpr int readRate = 44100;
constexpr float pulseLevel = 0.5f;  // the tone never reaches it, a pulse always does
// A pulse sits at k + 0.5, so the window covers k + 0.6 to k + 0.9 and ends before the tone
// changes at k + 1.
constexpr double toneFrom = 0.1;    // where, after a pulse, the tone is measured
constexpr double toneTo = 0.4;

}  // namespace

Run run(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Run result;
    // A program that cannot start leaves exitCode at -1, so callers testing for 0 see a failure.
    if (!process.waitForStarted()) {
        result.err = process.errorString().toUtf8();
        return result;
    }
    process.waitForFinished(-1);
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString make(const QString &path, int firstSecond, double seconds, int sampleRate, int channels)
{
    // The samples are computed here and only encoded by ffmpeg: its expression source takes minutes for
    // an hour of audio.
    QTemporaryFile pcm(QDir::tempPath() + QStringLiteral("/clock-XXXXXX.pcm"));
    if (!pcm.open())
        return QStringLiteral("no temporary file for %1").arg(path);
    const qint64 total = qint64(std::llround(seconds * sampleRate));
    QByteArray block;
    constexpr qint64 blockFrames = 65536;
    for (qint64 start = 0; start < total; start += blockFrames) {
        const qint64 frames = std::min(blockFrames, total - start);
        block.resize(qsizetype(frames * channels * 2));
        auto *out = reinterpret_cast<qint16 *>(block.data());
        for (qint64 i = 0; i < frames; ++i) {
            const double t = double(start + i) / sampleRate;
            const double clock = t + firstSecond;
            // With firstSecond 0 and t = 41.2, floor gives 41, modulo 40 gives 1, and the tone is
            // 400 Hz.
            const double tone = 300 + 100 * std::fmod(std::floor(clock), clockSeconds);
            const double pulse = std::fmod(clock + 0.5, 1.0) < 0.002 ? 0.6 : 0.0;
            // The peak is 0.3 + 0.6 = 0.9 of full scale, so the sum fits in 16 bits.
            const auto sample = qint16(std::lround((0.3 * std::sin(2 * M_PI * tone * t) + pulse) * 32767));
            for (int c = 0; c < channels; ++c)
                out[i * channels + c] = qToLittleEndian(sample);
        }
        if (pcm.write(block) != block.size())
            return QStringLiteral("could not write the samples of %1").arg(path);
    }
    // ffmpeg opens the file by name from another process, so buffered samples must reach it first.
    pcm.flush();
    const Run done =
        run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "s16le", "-ar", QString::number(sampleRate), "-ac",
                                       QString::number(channels), "-i", pcm.fileName(), "-c:a", "aac", "-b:a",
                                       channels == 1 ? QStringLiteral("48k") : QStringLiteral("128k"), path});
    if (done.exitCode != 0 || done.crashed)
        return QStringLiteral("ffmpeg could not make %1: %2").arg(path, QString::fromUtf8(done.err));
    return QString();
}

Reading read(const QString &path)
{
    Reading reading;
    const Run decoded = run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "f32le", "-ac", "1", "-ar",
                                                       QString::number(readRate), "-"});
    if (decoded.exitCode != 0 || decoded.crashed) {
        reading.error = QStringLiteral("ffmpeg could not decode %1: %2").arg(path, QString::fromUtf8(decoded.err));
        return reading;
    }
    const qsizetype count = decoded.out.size() / qsizetype(sizeof(float));
    QList<float> samples(count);
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 bits = qFromLittleEndian<quint32>(decoded.out.constData() + i * sizeof(float));
        std::memcpy(&samples[i], &bits, sizeof bits);
    }
    reading.decodedSeconds = double(count) / readRate;

    const qsizetype gap = readRate * 3 / 10;  // pulses are one second apart
    // Starting one gap back lets a pulse at sample 0 count. After that, the gap keeps the many
    // loud samples of one pulse from giving several marks.
    qsizetype last = -gap;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::fabs(samples[i]) < pulseLevel || i - last < gap)
            continue;
        last = i;
        const qsizetype from = i + qsizetype(toneFrom * readRate);
        const qsizetype to = i + qsizetype(toneTo * readRate);
        // Later pulses would need samples even further on, so the search can stop.
        if (to >= count)
            break;
        int crossings = 0;
        for (qsizetype j = from; j + 1 < to; ++j)
            crossings += (samples[j] < 0) != (samples[j + 1] < 0);
        // A sine crosses zero twice per cycle: 420 crossings in 0.3 s give 700 Hz, which is second
        // 4. Rounding absorbs a few crossings too many or too few.
        const double hertz = crossings / 2.0 / (toneTo - toneFrom);
        reading.marks.append({double(i) / readRate, int(std::lround((hertz - 300) / 100)) % clockSeconds});
    }
    return reading;
}

double statedSeconds(const QString &path)
{
    const Run probed = run(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "format=duration", "-of",
                                                       "default=noprint_wrappers=1:nokey=1", path});
    bool ok = false;
    const double seconds = QString::fromUtf8(probed.out).trimmed().toDouble(&ok);
    // Text that is not a number, such as N/A, also gives -1.
    return probed.exitCode == 0 && ok ? seconds : -1;
}

}  // namespace ClockRecording

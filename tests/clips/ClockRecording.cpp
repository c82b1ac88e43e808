#include "ClockRecording.h"

#include <QProcess>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace ClockRecording {

namespace {

constexpr int readRate = 44100;
constexpr float pulseLevel = 0.5f;  // the tone never reaches it, a pulse always does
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

QString make(const QString &path, int firstSecond, double seconds, int sampleRate)
{
    const QString clock = QStringLiteral("(t+%1)").arg(firstSecond);
    const QString channel = QStringLiteral("0.3*sin(2*PI*(300+100*mod(floor(%1),%2))*t)+0.6*lt(mod(%1+0.5,1),0.002)")
                                .arg(clock)
                                .arg(clockSeconds);
    const QString source = QStringLiteral("aevalsrc='%1|%1':s=%2:d=%3").arg(channel).arg(sampleRate).arg(seconds);
    const Run done = run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:a", "aac",
                                                    "-b:a", "128k", path});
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
    qsizetype last = -gap;
    for (qsizetype i = 0; i < count; ++i) {
        if (std::fabs(samples[i]) < pulseLevel || i - last < gap)
            continue;
        last = i;
        const qsizetype from = i + qsizetype(toneFrom * readRate);
        const qsizetype to = i + qsizetype(toneTo * readRate);
        if (to >= count)
            break;
        int crossings = 0;
        for (qsizetype j = from; j + 1 < to; ++j)
            crossings += (samples[j] < 0) != (samples[j + 1] < 0);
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
    return probed.exitCode == 0 && ok ? seconds : -1;
}

}  // namespace ClockRecording

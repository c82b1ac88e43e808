/*
 * Finds out which test tones reached a sound output. A null sink is loaded under a name of its
 * own, parec records its monitor as 16-bit mono, and the samples are cut into 50 ms windows that
 * are each judged silence, a tone number or unknown, then merged into stretches. The calls build
 * on each other: open sets the sink name that start records from, and stop collects what that
 * recorder wrote. The destructor ends a recorder still running before it unloads the sink.
 */
#include "SinkMonitor.h"

#include "common/AudioFixtures.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QThread>
#include <cmath>
#include <cstring>

namespace {

// Has to agree with the rates given to the sink in open and to parec in start, or lengths and
// frequencies come out wrong.
constexpr int kRate = 44100;
// 44100 / 20 = 2205 samples, which resolves frequencies about 20 Hz apart.
constexpr int kWindow = kRate / 20;  // 50 ms: tones 100 Hz apart stand well apart
constexpr int kShortestWindows = 2;  // a stretch shorter than 100 ms is a transition
// On the 16-bit scale; a sine needs a peak of about 424 to reach this RMS.
constexpr double kSilentRms = 300;
constexpr int kUnknown = -2;

// Runs pactl against the private server; its standard output, or a null string on failure.
QString pactl(const QStringList &arguments, QString *error)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    // waitForFinished also returns false when pactl could not be started, so a missing program
    // ends here too.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("pactl %1 failed: %2%3")
                         .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()),
                              process.errorString());
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Waits for a condition while the caller's events go on, for at most ms.
template <typename Condition>
bool waitFor(Condition condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so it is tried at least once. Handling events lets
    // Qt take in changes such as a new device.
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

// Goertzel's algorithm: the squared strength of one frequency, about (A * count / 2)² for a sine
// of amplitude A. It is not normalised, so only results for the same count can be compared.
double goertzelPower(const int16_t *samples, int count, double frequency)
{
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / kRate);
    double previous = 0, beforePrevious = 0;
    for (int i = 0; i < count; ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

int classify(const int16_t *samples, int count, int maxTone)
{
    double energy = 0;
    for (int i = 0; i < count; ++i)
        energy += double(samples[i]) * samples[i];
    // Silence is decided first, because in faint noise the strongest tone would mean nothing.
    if (std::sqrt(energy / count) < kSilentRms)
        return SinkMonitor::kSilence;
    int best = kUnknown;
    double bestPower = 0, secondPower = 0;
    for (int tone = 0; tone <= maxTone; ++tone) {
        const double power = goertzelPower(samples, count, AudioFixtures::toneFrequency(tone));
        if (power > bestPower) {
            secondPower = bestPower;
            bestPower = power;
            best = tone;
        } else if (power > secondPower) {
            secondPower = power;
        }
    }
    // Four times the power is twice the amplitude. A window shared equally by two tones has no
    // clear winner and is unknown. With maxTone 0 there is no rival, so a window with any power at
    // that frequency passes.
    return bestPower > 4 * secondPower ? best : kUnknown;
}

}  // namespace

SinkMonitor::~SinkMonitor()
{
    if (recorder_.state() != QProcess::NotRunning) {
        recorder_.kill();
        recorder_.waitForFinished(5000);
    }
    if (!moduleIndex_.isEmpty())
        pactl({QStringLiteral("unload-module"), moduleIndex_}, nullptr);
}

bool SinkMonitor::open(QString *error)
{
    // Without the variable pactl would turn to the user's default server and load the sink there.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        *error = QStringLiteral("PULSE_SERVER is not set: the private PulseAudio server of scripts/test.sh is missing");
        return false;
    }
    sinkName_ = QStringLiteral("fidelos_test_%1").arg(QCoreApplication::applicationPid());
    // load-module prints the index of the new module, which the destructor needs to unload it.
    moduleIndex_ =
        pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
               QStringLiteral("sink_name=") + sinkName_, QStringLiteral("rate=44100"), QStringLiteral("channels=2")},
              error);
    if (moduleIndex_.isEmpty())
        return false;
    if (!waitFor([this] { return engineDevice() >= 2; }, 10000)) {
        *error = QStringLiteral("Qt does not list the sink %1").arg(sinkName_);
        return false;
    }
    return true;
}

int SinkMonitor::engineDevice() const
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    // Outputs are numbered from 2, so the third one listed is device 4; -1 means Qt does not list
    // the sink yet.
    for (int i = 0; i < outputs.size(); ++i)
        if (QString::fromUtf8(outputs.at(i).id()) == sinkName_)
            return 2 + i;
    return -1;
}

bool SinkMonitor::start(QString *error)
{
    recorder_.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=") + sinkName_ + QStringLiteral(".monitor"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"),
                     QStringLiteral("--latency-msec=20"), QStringLiteral("--raw")});
    // The wait also ends when parec exits, so an early failure is reported without using up the
    // ten seconds.
    if (!recorder_.waitForStarted(10000)
        || !waitFor([this] { return recorder_.bytesAvailable() > 0 || recorder_.state() == QProcess::NotRunning; },
                    10000)
        || recorder_.state() == QProcess::NotRunning) {
        *error = QStringLiteral("parec did not record: ") + QString::fromLocal8Bit(recorder_.readAllStandardError())
                 + recorder_.errorString();
        return false;
    }
    recorder_.readAllStandardOutput();  // silence from before the test's own sound
    return true;
}

QList<SinkMonitor::Heard> SinkMonitor::stop(int maxTone)
{
    // Read before and after the recorder ends, so that what it writes while closing is kept. An
    // odd last byte is dropped by the division below.
    QByteArray raw = recorder_.readAllStandardOutput();
    recorder_.terminate();
    recorder_.waitForFinished(5000);
    raw += recorder_.readAllStandardOutput();
    QVector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.constData(), size_t(samples.size()) * 2);
    return analyse(samples, maxTone);
}

QList<SinkMonitor::Heard> SinkMonitor::analyse(const QVector<int16_t> &samples, int maxTone)
{
    // Stretches of windows of one kind; transitions (unknown) and very short stretches left out.
    struct Stretch {
        int kind;
        int windows;
    };
    QList<Stretch> stretches;
    // A remainder shorter than one window at the end is not analysed.
    for (int at = 0; at + kWindow <= samples.size(); at += kWindow) {
        const int kind = classify(samples.constData() + at, kWindow, maxTone);
        if (!stretches.isEmpty() && stretches.last().kind == kind)
            ++stretches.last().windows;
        else
            stretches.append(Stretch{kind, 1});
    }
    QList<Heard> heard;
    for (const Stretch &stretch : stretches) {
        if (stretch.kind == kUnknown || stretch.windows < kShortestWindows)
            continue;
        const double seconds = double(stretch.windows) * kWindow / kRate;
        // Joining comes after the short stretches are dropped, so a brief gap does not split a
        // tone: 10 windows of tone 3, one unknown and 8 more of tone 3 give one stretch of 0.9 s,
        // the gap not counted.
        if (!heard.isEmpty() && heard.last().tone == stretch.kind)
            heard.last().seconds += seconds;
        else
            heard.append(Heard{stretch.kind, seconds});
    }
    return heard;
}

QList<int> SinkMonitor::tonesOf(const QList<Heard> &heard)
{
    QList<int> tones;
    // Silence does not separate equal tones: 1, silence, 1 gives just 1, while 1, 2, 1 stays as it
    // is.
    for (const Heard &stretch : heard)
        if (stretch.tone != kSilence && (tones.isEmpty() || tones.last() != stretch.tone))
            tones.append(stretch.tone);
    return tones;
}

QString SinkMonitor::describe(const QList<Heard> &heard)
{
    QStringList parts;
    // Gives text such as "0 (1.50 s), silence (0.20 s)" for failure messages.
    for (const Heard &stretch : heard)
        parts << QStringLiteral("%1 (%2 s)")
                     .arg(stretch.tone == kSilence ? QStringLiteral("silence") : QString::number(stretch.tone))
                     .arg(stretch.seconds, 0, 'f', 2);
    return parts.join(QStringLiteral(", "));
}

#pragma once
// What a sound output really played: a null sink of the test's own in the private PulseAudio server
// (PULSE_SERVER), recorded from its monitor with Debian's parec, and the tones of AudioFixtures'
// makeSecondTones told apart in the recording. A sink of its own keeps the sound of other tests running at
// the same time out of the recording.

#include <QList>
#include <QProcess>
#include <QString>
#include <QVector>
#include <cstdint>

class SinkMonitor {
public:
    // One stretch of the recording: a tone number, or kSilence.
    struct Heard {
        int tone;
        double seconds;
        bool operator==(const Heard &other) const { return tone == other.tone; }
    };
    static constexpr int kSilence = -1;

    SinkMonitor() = default;
    ~SinkMonitor();  // stops the recording and removes the sink
    SinkMonitor(const SinkMonitor &) = delete;
    SinkMonitor &operator=(const SinkMonitor &) = delete;

    // Adds the sink to the server; waits until Qt lists it. False with the reason.
    bool open(QString *error);
    // The audio engine's device number of the sink (2 and up: the outputs in the order Qt lists them).
    int engineDevice() const;

    // Starts recording the sink's monitor; returns once the first samples came in. False with the reason.
    bool start(QString *error);
    // Stops recording and returns what was heard since start: stretches of at least 100 ms, in order,
    // neighbours of the same tone joined. Tones are looked for among numbers 0..maxTone.
    QList<Heard> stop(int maxTone);

    // The tone numbers of the stretches, silence left out.
    static QList<int> tonesOf(const QList<Heard> &heard);
    static QString describe(const QList<Heard> &heard);

private:
    static QList<Heard> analyse(const QVector<int16_t> &samples, int maxTone);

    QString sinkName_;
    QString moduleIndex_;
    QProcess recorder_;
};

#pragma once
// Recordings that tell the time, made at run time with Debian's ffmpeg, for tests of cutting and joining.
// During second k of its own clock a recording holds a tone of 300 + 100 × (k mod 40) Hz, and a short
// pulse marks the middle of every second (k + 0.5). Reading a file back finds each pulse and, from the
// tone after it, which second it belongs to: so a clip shows which part of which recording it holds.

#include <QList>
#include <QString>
#include <QStringList>

namespace ClockRecording {

// One AAC frame at 44100 Hz: the finest step of a cut or join without re-encoding.
constexpr double frameSeconds = 1024.0 / 44100.0;

// The seconds a clock tone can tell apart.
constexpr int clockSeconds = 40;

// Writes an AAC recording of `seconds` seconds (in the container its extension implies) whose clock
// starts at `firstSecond`. Returns an error text, empty on success. An hour in mono at 16000 Hz takes a
// few seconds to make.
QString make(const QString &path, int firstSecond, double seconds, int sampleRate = 44100, int channels = 2);

struct Mark {
    double at = 0;   // seconds from the start of the file
    int second = 0;  // the clock second it marks the middle of, modulo clockSeconds
};

struct Reading {
    QString error;  // empty when the file could be decoded
    double decodedSeconds = 0;
    QList<Mark> marks;  // pulses followed by enough tone to tell their second
};

// Decodes the file (with ffmpeg, edit lists honoured) and finds its marks.
Reading read(const QString &path);

// The duration the container states (ffprobe), or a negative value when it cannot be read.
double statedSeconds(const QString &path);

// One run of an outside program, without a shell.
struct Run {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};
Run run(const QString &program, const QStringList &arguments, const QString &workingFolder = QString());

}  // namespace ClockRecording

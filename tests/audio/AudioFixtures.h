#pragma once
// Recordings for the audio tests, made at run time with Debian's ffmpeg.

#include <QString>

namespace AudioFixtures {

struct Tone {
    double seconds = 2.0;        // total length
    double silentTail = 0.0;     // seconds of silence at the end (included in seconds)
    int sampleRate = 44100;
    int channels = 2;
    double leftGain = 0.5;       // peak amplitude of each side, 0..1
    double rightGain = 0.5;
    bool fastStart = true;       // index at the front of the file (moov first)
};

// Writes an AAC .m4a of a 440 Hz tone as described; fails the running test (QFAIL-style via a false
// result and a message) when ffmpeg is missing or fails.
bool makeTone(const QString &path, const Tone &tone, QString *error = nullptr);

// Runs ffmpeg with the arguments (after "-hide_banner -loglevel error -y"); true when it succeeded.
bool runFfmpeg(const QStringList &arguments, QString *error = nullptr);

}  // namespace AudioFixtures

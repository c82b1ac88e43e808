#pragma once
// Recordings for the audio tests, made at run time with Debian's ffmpeg.

#include <QString>

class QTemporaryDir;

namespace AudioFixtures {

struct Tone {
    double seconds = 2.0;     // total length
    double silentTail = 0.0;  // seconds of silence at the end (included in seconds)
    int sampleRate = 44100;
    int channels = 2;
    double leftGain = 0.5;  // peak amplitude of each side, 0..1
    double rightGain = 0.5;
    bool fastStart = true;  // index at the front of the file (moov first)
};

// Writes an AAC .m4a of a 440 Hz tone as described; fails the running test (QFAIL-style via a false
// result and a message) when ffmpeg is missing or fails.
bool makeTone(const QString &path, const Tone &tone, QString *error = nullptr);

// The file name in folder holding that tone, made the first time it is asked for; the test program ends
// when it cannot be made.
QString toneIn(const QTemporaryDir &folder, const QString &name, const Tone &tone);

// The frequency of tone number `tone` in the recordings of makeSecondTones: 400 Hz + 100 Hz per number.
double toneFrequency(int tone);
// Writes an AAC .m4a, 44.1 kHz stereo, whose every second sounds a tone of its own, so that what was heard
// tells which second of the file it was: second k (from 0) sounds tone firstTone + k; the last silentTail
// seconds are silent.
bool makeSecondTones(const QString &path, int seconds, int firstTone, double silentTail = 0, QString *error = nullptr);

// Checks that the run has the sound output the test was registered for (FIDELOS_TEST_AUDIO_OUTPUT):
// "sink" needs a sound server with an output (the private PulseAudio server of scripts/test.sh), "none"
// needs no output at all, so that the default device plays by the clock. False with the reason.
bool outputAsRegistered(QString *error);

// Runs ffmpeg with the arguments (after "-hide_banner -loglevel error -y"); true when it succeeded.
bool runFfmpeg(const QStringList &arguments, QString *error = nullptr);

}  // namespace AudioFixtures

/*
 * Synthesises recordings with known content through the ffmpeg program, and checks the machine's
 * sound outputs against what a test wants. Both makers of recordings format an aevalsrc
 * expression, one per channel, and hand it to runFfmpeg, which returns success as a bool and the
 * reason through an optional string. toneIn adds reuse on top by making a file only when it is
 * absent.
 */
#include "common/AudioFixtures.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace AudioFixtures {

bool runFfmpeg(const QStringList &arguments, QString *error)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-y")}
                                               + arguments);
    // The limit is ten minutes. A program that could not start also ends up false here; its
    // standard error is then empty and errorString below carries the reason.
    const bool ok =
        ffmpeg.waitForFinished(600000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    if (!ok && error)
        *error = QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError())
                 + ffmpeg.errorString();
    return ok;
}

bool makeTone(const QString &path, const Tone &tone, QString *error)
{
    // Each side is the tone at its own gain; the tail is exact silence.
    const double loud = tone.seconds - tone.silentTail;
    // lt gives 1 while t is below %2 and 0 afterwards; the backslash keeps ffmpeg from reading the
    // comma as a filter separator. With seconds 2.0 and silentTail 0.5 the factor becomes
    // lt(t\,1.500000).
    const QString side = QStringLiteral("%1*sin(2*PI*440*t)*lt(t\\,%2)");
    QString expression = side.arg(tone.leftGain).arg(loud, 0, 'f', 6);
    if (tone.channels == 2)
        expression += QLatin1Char('|') + side.arg(tone.rightGain).arg(loud, 0, 'f', 6);
    const QString source =
        QStringLiteral("aevalsrc=%1:s=%2:d=%3").arg(expression).arg(tone.sampleRate).arg(tone.seconds, 0, 'f', 6);
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                          QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                          // Without noise substitution the decoder is deterministic, so a seek can be
                          // compared sample by sample with a straight read.
                          QStringLiteral("-aac_pns"), QStringLiteral("0")};
    if (tone.fastStart)
        arguments << QStringLiteral("-movflags") << QStringLiteral("+faststart");
    arguments << path;
    return runFfmpeg(arguments, error);
}

QString toneIn(const QTemporaryDir &folder, const QString &name, const Tone &tone)
{
    const QString path = folder.filePath(name);
    // The name alone decides reuse: tone is not compared with the existing file, so different
    // tones in one folder need different names.
    if (!QFile::exists(path)) {
        QString error;
        if (!makeTone(path, tone, &error))
            qFatal("%s", qPrintable(error));
    }
    return path;
}

double toneFrequency(int tone) { return 400.0 + 100.0 * tone; }

bool makeSecondTones(const QString &path, int seconds, int firstTone, double silentTail, QString *error)
{
    // With firstTone 2, the second starting at t=3 sounds 600 + 300 = 900 Hz. Whole-hertz
    // frequencies put the sine at zero on each second boundary, so the tones join without a jump.
    const QString side = QStringLiteral("0.5*sin(2*PI*(%1+100*floor(t))*t)*lt(t\\,%2)")
                             .arg(toneFrequency(firstTone))
                             .arg(seconds - silentTail, 0, 'f', 6);
    const QString source = QStringLiteral("aevalsrc=%1|%1:s=44100:d=%2").arg(side).arg(seconds);
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                      QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("192k"),
                      QStringLiteral("-movflags"), QStringLiteral("+faststart"), path},
                     error);
}

bool outputAsRegistered(QString *error)
{
    // An unset variable, or a value other than the two tested below, passes. A mismatch writes
    // through error, so it must not be null.
    const QString wanted = qEnvironmentVariable("FIDELOS_TEST_AUDIO_OUTPUT");
    const bool hasOutput = !QMediaDevices::audioOutputs().isEmpty();
    if (wanted == QLatin1String("sink") && !hasOutput) {
        *error = QStringLiteral(
                     "no sound output: this test needs the private PulseAudio server that "
                     "scripts/test.sh starts (PULSE_SERVER=%1)")
                     .arg(qEnvironmentVariable("PULSE_SERVER"));
        return false;
    }
    if (wanted == QLatin1String("none") && hasOutput) {
        *error = QStringLiteral("a sound output was found where the no-sound device was wanted");
        return false;
    }
    return true;
}

}  // namespace AudioFixtures

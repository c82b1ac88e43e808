/*
 * Builds an archive of hourly recordings from a single encoded hour of audio. WriteHour
 * synthesises the samples, MakeSharedHour has ffmpeg encode them, and DemoRecordings gives each of
 * the 24 hours of each day a hard link to the result. The links share one file's data, so a
 * recording must be replaced by removing its name first; writing into it would change all the
 * others.
 */
#include "DemoRecordings.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QtEndian>
#include <cmath>
#include <filesystem>

namespace {

constexpr int SampleRate = 8000;

// One hour of the synthetic air signal as 16-bit mono samples.
void WriteHour(QIODevice &out)
{
    QByteArray block;
    for (int second = 0; second < 3600; ++second) {
        block.resize(SampleRate * 2);
        auto *samples = reinterpret_cast<qint16 *>(block.data());
        const bool minute = second % 60 == 0;
        for (int i = 0; i < SampleRate; ++i) {
            // Time restarts each second without a click, because 220, 880 and 1320 Hz all complete
            // whole cycles in one second.
            const double t = double(i) / SampleRate;
            double value = 0.05 * std::sin(2 * M_PI * 220 * t);  // a quiet bed
            if (minute)
                value += 0.4 * std::sin(2 * M_PI * 1320 * t);  // each minute, a long tone
            else if (t < 0.1)
                value += 0.3 * std::sin(2 * M_PI * 880 * t);  // each second, a pip
            // The loudest mix is 0.05 + 0.4 = 0.45, about 14745, well within 16 bits.
            samples[i] = qToLittleEndian(qint16(std::lround(value * 32767)));
        }
        out.write(block);
    }
}

QString MakeSharedHour(const QString &root)
{
    // Kept below Root because hard links cannot cross filesystems. An existing file is reused as
    // it is, so a changed signal shows up only after deleting it.
    const QString hour = QDir(root).filePath(QStringLiteral(".hora-demo.m4a"));
    if (QFileInfo::exists(hour))
        return hour;
    QTemporaryFile pcm;
    if (!pcm.open())
        throw EInOutError(QStringLiteral("No temporary file for the demo's recordings"));
    WriteHour(pcm);
    // ffmpeg opens the file by name from its own process, so buffered samples must be written out
    // before it starts.
    pcm.flush();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "s16le", "-ar", QString::number(SampleRate),
                                            "-ac", "1", "-i", pcm.fileName(), "-c:a", "aac", "-b:a", "24k", hour});
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitCode() != 0)
        throw EInOutError(QStringLiteral("ffmpeg could not make %1: %2")
                              .arg(hour, QString::fromLocal8Bit(ffmpeg.readAllStandardError())));
    return hour;
}

}  // namespace

void DemoRecordings(const QString &Root, const QDate &FromDay, const QDate &ToDay)
{
    QDir().mkpath(Root);
    const QString hour = MakeSharedHour(Root);
    for (QDate day = FromDay; day <= ToDay; day = day.addDays(1)) {
        const QString month = QDir(Root).filePath(day.toString(QStringLiteral("yyyy MM")));
        QDir().mkpath(month);
        for (int h = 0; h < 24; ++h) {
            const QString file = QDir(month).filePath(
                QStringLiteral("GRABEX ") + day.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_')
                + QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0')) + QStringLiteral("0000.m4a"));
            // Linking fails if the name exists, so the old file goes first. The link call
            // overwrites error, so only its own result is checked.
            std::error_code error;
            std::filesystem::remove(file.toStdString(), error);
            std::filesystem::create_hard_link(hour.toStdString(), file.toStdString(), error);
            if (error)
                throw EInOutError(
                    QStringLiteral("No se pudo crear %1: %2").arg(file, QString::fromStdString(error.message())));
        }
    }
}

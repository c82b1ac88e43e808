// Cutting proof clips out of one-hour recordings: the program's CutClip (lookup of the recordings, their
// lengths, our mp4box) against ffmpeg's stream copy. 100 clips of 80 to 200 s (a spot with its margins)
// out of two consecutive hourly recordings; a tenth of them cross the hour and need a join first (mp4box
// -cat / ffmpeg's concat demuxer). Both run clip by clip, alternately, on the same files; the figure is
// the ratio of their total times.

#include "QuickBench.h"
#include "RunQuiet.h"
#include "clips/OndaraUtils.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <random>

namespace {

constexpr int hour = 3600;

// One hour of AAC, made fast: one minute encoded, then copied sixty times end to end.
bool makeHour(const QDir &folder, const QString &name, int hertz)
{
    const QString minute = folder.filePath(name + ".minute.m4a");
    if (!runQuiet("ffmpeg",
                  {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("sine=f=%1:r=44100:d=60").arg(hertz), "-ac",
                   "2", "-c:a", "aac", "-b:a", "128k", minute}))
        return false;
    const QString list = folder.filePath(name + ".list");
    QFile listFile(list);
    if (!listFile.open(QIODevice::WriteOnly))
        return false;
    for (int i = 0; i < 60; ++i)
        listFile.write(QStringLiteral("file '%1'\n").arg(minute).toUtf8());
    listFile.close();
    return runQuiet(
        "ffmpeg", {"-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", folder.filePath(name)});
}

struct Clip {
    int from = 0;
    int to = 0;
    bool crossesHour() const { return to > hour; }
};

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QString mp4box = QCoreApplication::applicationDirPath() + "/mp4box";
    if (!QFileInfo(mp4box).isExecutable()) {
        std::fprintf(stderr, "%s is missing\n", qPrintable(mp4box));
        return 1;
    }
    QTemporaryDir work;
    AppContext::setAppDir(work.path());
    IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), mp4box);
    // The recordings lie in the air logger's layout, below the archive root "grabex".
    const QString root = QDir(work.path()).filePath(QStringLiteral("grabex"));
    QDir().mkpath(root + QStringLiteral("/2012 01"));
    const QDir folder(root + QStringLiteral("/2012 01"));
    const QString startFile = folder.filePath("20120131_140000.m4a");
    const QString endFile = folder.filePath("20120131_150000.m4a");
    out << "making two one-hour recordings...\n" << Qt::flush;
    if (!makeHour(folder, "20120131_140000.m4a", 440) || !makeHour(folder, "20120131_150000.m4a", 660))
        return 1;
    for (const QString &scratch : folder.entryList({QStringLiteral("*.minute.m4a"), QStringLiteral("*.list")}))
        QFile::remove(folder.filePath(scratch));
    const QDateTime hourStart = AppContext::wallClock(QDate(2012, 1, 31), QTime(14, 0));

    std::mt19937 random(2012);
    QList<Clip> clips;
    for (int i = 0; i < QuickBench::pick(100, 10); ++i) {
        const int length = std::uniform_int_distribution<int>(80, 200)(random);
        const int from = i % 10 == 9 ? std::uniform_int_distribution<int>(hour - length + 5, hour - 5)(random)
                                     : std::uniform_int_distribution<int>(0, hour - length)(random);
        clips.append({from, from + length});
    }

    const QString joined = folder.filePath("ArchivoTemp.mp4");
    const QString list = folder.filePath("pair.list");
    {
        QFile pair(list);
        if (!pair.open(QIODevice::WriteOnly))
            return 1;
        pair.write(QStringLiteral("file '%1'\nfile '%2'\n").arg(startFile, endFile).toUtf8());
    }
    // The clips go outside the archive, as the program requires; the archive is indexed and the settings
    // read once, as for a batch.
    const QDir output(work.filePath(QStringLiteral("fidelos")));
    QDir().mkpath(output.path());
    IndiceGrabaciones archive(root);
    HerramientaDeCorte tool(LeeConfiguracionMP4Box());
    qint64 oursNs = 0, theirsNs = 0;
    QElapsedTimer timer;
    for (int i = 0; i < clips.size(); ++i) {
        const Clip &clip = clips[i];
        const QString ours = output.filePath(QStringLiteral("ours%1.m4a").arg(i));
        const QString theirs = output.filePath(QStringLiteral("ffmpeg%1.m4a").arg(i));

        timer.start();
        QString destination = ours;
        QStringList errors;
        if (!CutClip(archive, tool, destination, 0, hourStart.addSecs(clip.from), qint64(clip.to - clip.from) * 1000,
                     errors)) {
            std::fprintf(stderr, "CutClip failed: %s\n", qPrintable(errors.join(QLatin1Char('\n'))));
            return 1;
        }
        oursNs += timer.nsecsElapsed();

        timer.start();
        QString source = startFile;
        if (clip.crossesHour()) {
            if (!runQuiet("ffmpeg",
                          {"-v", "error", "-y", "-f", "concat", "-safe", "0", "-i", list, "-c", "copy", joined}))
                return 1;
            source = joined;
        }
        if (!runQuiet("ffmpeg", {"-v", "error", "-y", "-ss", QString::number(clip.from), "-to",
                                 QString::number(clip.to), "-i", source, "-c", "copy", theirs}))
            return 1;
        QFile::remove(joined);
        theirsNs += timer.nsecsElapsed();

        QFile::remove(ours);
        QFile::remove(theirs);
    }
    out << QStringLiteral("%1 clips (%2 across the hour, joined first) from one-hour recordings\n")
               .arg(clips.size())
               .arg(clips.size() / 10)
        << QStringLiteral("CutClip: %1 s   ffmpeg -c copy: %2 s   ratio CutClip/ffmpeg: %3\n")
               .arg(oursNs / 1e9, 0, 'f', 2)
               .arg(theirsNs / 1e9, 0, 'f', 2)
               .arg(double(oursNs) / double(theirsNs), 0, 'f', 3);
    return QuickBench::exitStatus(double(oursNs) / double(theirsNs) <= 1.5);
}

/*
 * Runs the external script that generates a test set, loads the manifest it leaves in the folder,
 * and scores a check's results against it. Building comes first, since read() opens manifest.tsv
 * in that same folder. Each Case it returns then goes to Figures::add() with the status and offset
 * the check gave. The counters and error list that add() fills are what the percentages, the
 * median and summary() work from.
 */
#include "TestSet.h"

#include "platform/AppContext.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace TestSet {

namespace {

QString runBuilder(const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The script is an argument to bash, so it needs no execute permission of its own.
    process.start(QStringLiteral("/bin/bash"), QStringList{QStringLiteral(FIDELOS_TEST_SET_BUILDER)} + arguments);
    // The -1 removes QProcess's default 30-second limit, so a long build is not cut short.
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return QStringLiteral("the test set builder did not run: ") + process.errorString();
    // With the channels merged, readAll() also carries what the script wrote to stderr.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("the test set builder failed:\n") + QString::fromUtf8(process.readAll());
    return {};
}

}  // namespace

QString build(const QString &folder, int cases, int seed, int spotSeconds)
{
    return runBuilder({folder, QString::number(cases), QString::number(seed), QString::number(spotSeconds)});
}

QString buildDay(const QString &folder, int airings, int hours, int seed, int spotSeconds)
{
    // The script takes its arguments by position: hours goes last, after the word day, unlike in
    // this function's own parameter list.
    return runBuilder({folder, QString::number(airings), QString::number(seed), QString::number(spotSeconds),
                       QStringLiteral("day"), QString::number(hours)});
}

QString recordings(const QString &folder) { return folder + QStringLiteral("/grabaciones"); }

QList<Case> read(const QString &folder, QString &error)
{
    QList<Case> cases;
    QFile file(folder + QStringLiteral("/manifest.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = file.errorString();
        return cases;
    }
    QTextStream in(&file);
    in.readLine();  // header
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char('\t'));
        // A blank line splits into one field and is refused too. One bad line discards the cases
        // already read, so a caller never gets part of a set.
        if (f.size() != 10) {
            error = QStringLiteral("bad manifest line: ") + f.join(QLatin1Char('|'));
            return {};
        }
        Case c;
        c.id = f[0].toInt();
        c.kind = f[1];
        c.reference = folder + QLatin1Char('/') + f[2];
        const QDateTime parsed = QDateTime::fromString(f[3], QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        c.logged = AppContext::wallClock(parsed.date(), parsed.time());
        c.duration = f[4].toDouble();
        c.expected = f[5];
        c.trueOffset = f[6].toDouble();
        c.airedFraction = f[7].toDouble();
        // A dash means no value: otherVersion stays empty and tempo stays 1.
        if (f[8] != QLatin1String("-"))
            c.otherVersion = folder + QLatin1Char('/') + f[8];
        if (f[9] != QLatin1String("-"))
            c.tempo = f[9].toDouble();
        cases << c;
    }
    return cases;
}

void Figures::add(const Case &c, const QString &status, std::optional<double> offset)
{
    const QString line = QStringLiteral("case %1 (%2): %3").arg(c.id).arg(c.kind, status);
    if (c.expected == QLatin1String("verified")) {
        ++aired;
        if (status == QLatin1String("verified") && offset) {
            const double error = std::abs(*offset - c.trueOffset);
            // Recorded before the limit is applied, so an offset 0.4 s off counts as a miss yet
            // still raises the median and maximum.
            offsetErrors << error;
            if (error <= 0.25)
                ++verified;
            else
                misses << line + QStringLiteral(", offset %1 s, true %2 s").arg(*offset).arg(c.trueOffset);
        } else {
            misses << line;
        }
        return;
    }
    if (c.expected == QLatin1String("partial")) {
        ++cutOff;
        if (status == QLatin1String("partial"))
            ++reportedPartial;
        else
            misses << line + QStringLiteral(", %1 aired").arg(c.airedFraction);
        return;
    }
    // Whatever expects neither verified nor partial lands here, no_recording cases included. For
    // the others, any status except verified is accepted.
    ++negatives;
    if (status == QLatin1String("verified")) {
        ++falseVerified;
        misses << line;
    }
    if (c.expected == QLatin1String("no_recording")) {
        ++noRecording;
        if (status == QLatin1String("no_recording"))
            ++reportedNoRecording;
        else
            misses << line;
    }
}

// Multiplying by 100.0 first keeps the division out of integers: 3 of 4 gives 75, not 0.
double Figures::verifiedPercent() const { return aired ? 100.0 * verified / aired : 0; }
double Figures::partialPercent() const { return cutOff ? 100.0 * reportedPartial / cutOff : 0; }

double Figures::medianOffsetError() const
{
    if (offsetErrors.isEmpty())
        return 0;
    QList<double> sorted = offsetErrors;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this is the upper of the two middle values: for four errors, the third
    // smallest.
    return sorted[sorted.size() / 2];
}

double Figures::maxOffsetError() const
{
    return offsetErrors.isEmpty() ? 0 : *std::max_element(offsetErrors.begin(), offsetErrors.end());
}

QString Figures::summary() const
{
    return QStringLiteral(
               "verified %1/%2 (%3 %), offset error median %4 s max %5 s, partial %6/%7 (%8 %), "
               "false verified %9/%10, no_recording %11/%12")
        .arg(verified)
        .arg(aired)
        .arg(verifiedPercent(), 0, 'f', 1)
        .arg(medianOffsetError(), 0, 'f', 3)
        .arg(maxOffsetError(), 0, 'f', 3)
        .arg(reportedPartial)
        .arg(cutOff)
        .arg(partialPercent(), 0, 'f', 1)
        .arg(falseVerified)
        .arg(negatives)
        .arg(reportedNoRecording)
        .arg(noRecording);
}

}  // namespace TestSet

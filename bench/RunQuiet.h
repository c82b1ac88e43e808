#pragma once
// Runs a reference tool (ffmpeg) for a benchmark, reporting its error output when it fails.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

inline bool runQuiet(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return false;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

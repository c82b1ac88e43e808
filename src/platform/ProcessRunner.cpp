#include "platform/ProcessRunner.h"

#include <QCoreApplication>
#include <QProcess>

#include <sys/prctl.h>
#include <unistd.h>
#include <csignal>

namespace ProcessRunner {

QStringList SplitArguments(const QString &Template)
{
    QStringList arguments;
    QString current;
    bool inQuotes = false;
    bool hasArgument = false;
    for (const QChar c : Template) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            hasArgument = true;
        } else if (c.isSpace() && !inQuotes) {
            if (hasArgument)
                arguments << current;
            current.clear();
            hasArgument = false;
        } else {
            current += c;
            hasArgument = true;
        }
    }
    if (hasArgument)
        arguments << current;
    return arguments;
}

void endWithThisProgram(QProcess &Process)
{
    const pid_t program = ::getpid();
    // In the child, between fork and exec; the signal stays set across exec. A program that ended before
    // the child could ask is seen as a changed parent.
    Process.setChildProcessModifier([program] {
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != program)
            ::_exit(127);
    });
}

Result RunAndWait(const QString &Program, const QStringList &Arguments)
{
    Result result;
    QProcess process;
    process.setProgram(Program);
    process.setArguments(Arguments);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    endWithThisProgram(process);
    process.start();
    if (!process.waitForStarted())
        return result;
    result.started = true;
    // Processing events may itself notice the end, after which waitForFinished() answers false: the loop
    // therefore asks the process's state.
    while (process.state() != QProcess::NotRunning) {
        if (!process.waitForFinished(10))
            QCoreApplication::processEvents();
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    result.errorOutput = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return result;
}

}  // namespace ProcessRunner

#pragma once
// Running an outside program without a shell, keeping the user interface responsive while it works.

#include <QString>
#include <QStringList>

class QProcess;

namespace ProcessRunner {

// Splits a command-line template into arguments: blanks separate, double quotes group (and are removed).
// Done before any placeholder is filled in, so a file name can never become an extra argument.
QStringList SplitArguments(const QString &Template);

struct Result {
    bool started = false;  // the program could be started
    int exitCode = -1;     // meaningful when started
    bool crashed = false;
    QString errorOutput;  // what the program wrote to its error output
};

// Makes Process, once started, end with this program: a program that is killed leaves no tool working on
// for nobody (a cut, a join) behind it. Call before start().
void endWithThisProgram(QProcess &Process);

// Starts Program with Arguments (ending with this program) and waits for it, dispatching the pending events of the
// user-interface thread every 10 ms, so that windows repaint and a progress window's cancel button reacts.
Result RunAndWait(const QString &Program, const QStringList &Arguments);

}  // namespace ProcessRunner

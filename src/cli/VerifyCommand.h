#pragma once
// fidelos-cli verify: checks that one spot's own audio was heard in the off-air recordings.
//
//   fidelos-cli verify --recordings ROOT --reference SPOT_FILE --at "YYYY-MM-DD HH:MM:SS[.zzz]"
//                      --duration SECONDS [--window SECONDS] --json
//
// With --json prints one JSON object {"status", "offset", "coverage", "score"} (offset null unless
// verified or partial); without it, the same on one line of text. Exit 0 when the check ran, whatever its status; 2 on bad arguments or an unreadable reference,
// with a message on stderr.

#include <QStringList>

class QTextStream;

namespace VerifyCommand {

// The command's name on the command line.
inline constexpr const char *kName = "verify";

// Runs the command with its own arguments (everything after "verify"); returns the exit code.
int Run(const QStringList &Arguments, QTextStream &Out, QTextStream &Err);

}  // namespace VerifyCommand

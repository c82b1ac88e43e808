#pragma once
// The debug log (one file per day below the program's records folder: the executable's folder, or the
// user's own folder of an installed program), the SQL error files and the process-wide debug-mode flag.
// Every function here may be called from any thread and never raises, except WriteSQLErrorFile (see there).

#include <QString>

class Exception;

// Writes one log line. Level -1 means the current log depth. A non-empty FileName sends the line to that
// file (its folder must exist) instead of the day's log file.
void WriteLog(const QString &Text, int Level = -1, bool WithTime = true, bool DebugOnly = false,
              const QString &FileName = QString(), int IndentBefore = 0, int IndentAfter = 0);
// "--> Text" at the current depth, then one level deeper.
void LogEnter(const QString &Text, bool DebugOnly = false, const QString &FileName = QString());
// One level back, then "<-- Text".
void LogLeave(const QString &Text, bool DebugOnly = false, const QString &FileName = QString());

// Writes DEBUG/SQLERROR_<time>.txt with the SQL text and the error. Throws EInOutError when the file
// cannot be written (callers then raise that error in place of the statement's).
void WriteSQLErrorFile(const Exception &Error, const QString &SQLText);

bool IsDebugMode();
void SetDebugMode(bool Value);

// The log's start and end of a run: decides debug mode from an attached debugger or the command line
// ("DEBUG", "/DEBUG", "\DEBUG", "-DEBUG", any case) and writes the first line; the destructor drops any
// pending lines and writes the last one. main() holds one for the whole run.
class DebugLogSession {
public:
    DebugLogSession(int argc, char **argv);
    ~DebugLogSession();
    DebugLogSession(const DebugLogSession &) = delete;
    DebugLogSession &operator=(const DebugLogSession &) = delete;
};

#include "core/nvkDebugUtils.h"

#include "platform/AppContext.h"
#include "platform/DebuggerPresence.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>

namespace {

// One log file written during the run and its lines not yet written to it.
struct TLog {
    QString FileName;
    QStringList Lines;
};

// The log state shared by every thread that writes. The mutex serialises whole WriteLog calls (queueing
// and flushing). It is recursive so that a line logged on the same thread from inside a write (a message
// handler that logs, say) cannot deadlock; the busy flag then leaves that line pending for the next flush.
struct LogState {
    std::recursive_mutex mutex;
    int depth = 0;
    std::list<TLog> pending;  // a list: a line queued during a flush must not move the entry being written
    bool flushing = false;
};

LogState &logState()
{
    static LogState state;
    return state;
}

std::atomic<bool> &debugModeFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}

const char *const kLineEnd = "\r\n";

// The day's log file; its folder (with any missing parents) is created here, on every line.
QString dayLogPath(const QDateTime &moment)
{
    const QString folder = AppContext::recordsDir() + QStringLiteral("LOGS/")
                           + moment.toString(QStringLiteral("yyyy/MM")) + QLatin1Char('/');
    QDir().mkpath(folder);
    return folder + AppContext::exeBaseName() + QLatin1Char('_') + moment.toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".log");
}

// Paths are matched the way this file system matches names: case-sensitively.
TLog &entryFor(LogState &state, const QString &path)
{
    for (TLog &entry : state.pending) {
        if (entry.FileName == path)
            return entry;
    }
    state.pending.push_back(TLog{path, {}});
    return state.pending.back();
}

// Writes every pending line, entry by entry in table order. A file that cannot be opened keeps its lines
// for the next flush; the other files are still written, so one unreachable file never holds back the rest.
// Text is written as UTF-8, this platform's counterpart of the system's ANSI code page.
void flush(LogState &state)
{
    if (state.flushing)
        return;
    state.flushing = true;
    struct ClearBusy {
        bool &flag;
        ~ClearBusy() { flag = false; }
    } clearBusy{state.flushing};

    for (TLog &entry : state.pending) {
        if (entry.Lines.isEmpty())
            continue;
        QFile file(entry.FileName);
        // Unbuffered: each line is one append of its own, so a failed write costs only that line.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
            continue;
        while (!entry.Lines.isEmpty()) {
            const QByteArray bytes = entry.Lines.takeFirst().toUtf8() + kLineEnd;
            if (file.write(bytes) != bytes.size())
                break;  // that line is lost; the rest wait for the next flush
        }
    }
}

void releasePendingTable()
{
    try {
        LogState &state = logState();
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        state.pending.clear();
    } catch (...) {
    }
}

bool debugRequestedOnCommandLine(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString parameter = QString::fromLocal8Bit(argv[i]).toUpper();
        if (parameter == QLatin1String("DEBUG") || parameter == QLatin1String("\\DEBUG")
            || parameter == QLatin1String("/DEBUG") || parameter == QLatin1String("-DEBUG"))
            return true;
    }
    return false;
}

}  // namespace

void WriteLog(const QString &Text, int Level, bool WithTime, bool DebugOnly, const QString &FileName, int IndentBefore,
              int IndentAfter)
{
    if (DebugOnly && !IsDebugMode())
        return;  // the depth is left alone too, so a skipped LogEnter never unbalances a later LogLeave
    try {
        LogState &state = logState();
        std::lock_guard<std::recursive_mutex> lock(state.mutex);
        const QDateTime moment = AppContext::now();  // one reading for the line and its file name
        state.depth += IndentBefore;
        const int level = Level == -1 ? state.depth : Level;
        const QString path = FileName.isEmpty() ? dayLogPath(moment) : FileName;

        QString line;
        if (WithTime)
            line = moment.toString(QStringLiteral("yyyy/MM/dd - HH:mm:ss.zzz")) + QStringLiteral(": ");
        if (level > 0)
            line += QString(3 * level, QLatin1Char(' '));
        line += Text;

        entryFor(state, path).Lines.append(line);
        flush(state);
        state.depth = std::max(0, state.depth + IndentAfter);
    } catch (...) {
        // Logging must never disturb the caller: any failure only costs the line.
    }
}

void LogEnter(const QString &Text, bool DebugOnly, const QString &FileName)
{
    WriteLog(QStringLiteral("--> ") + Text, -1, true, DebugOnly, FileName, 0, 1);
}

void LogLeave(const QString &Text, bool DebugOnly, const QString &FileName)
{
    WriteLog(QStringLiteral("<-- ") + Text, -1, true, DebugOnly, FileName, -1, 0);
}

void WriteSQLErrorFile(const Exception &Error, const QString &SQLText)
{
    const QDateTime moment = AppContext::now();
    const QString folder = AppContext::recordsDir() + QStringLiteral("DEBUG/");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("SQLERROR_") + moment.toString(QStringLiteral("yyyyMMdd_HHmmss.zzz"))
                         + QStringLiteral(".txt");

    const QString text = SQLText + QLatin1String(kLineEnd) + QLatin1String(kLineEnd)
                         + QStringLiteral("ExceptionClass: ") + Error.className() + QLatin1String(kLineEnd)
                         + QStringLiteral("ExceptionMessage: ") + Error.message() + QLatin1String(kLineEnd);
    const QByteArray bytes = text.toUtf8();  // UTF-8 stands in for the ANSI code page, as in the log

    // QSaveFile replaces an existing file of the same name only once the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EInOutError(
            QStringLiteral("No se pudo escribir el archivo de error SQL \"%1\": %2").arg(path, file.errorString()));
}

bool IsDebugMode() { return debugModeFlag().load(); }

void SetDebugMode(bool Value) { debugModeFlag().store(Value); }

DebugLogSession::DebugLogSession(int argc, char **argv)
{
    SetDebugMode(DebuggerPresence::attached() || debugRequestedOnCommandLine(argc, argv));
    LogEnter(QStringLiteral("Comienza el programa ..."), true);
}

DebugLogSession::~DebugLogSession()
{
    releasePendingTable();  // lines still pending are dropped, not written after the last line
    LogLeave(QStringLiteral("Termina el programa."), true);
    releasePendingTable();
}

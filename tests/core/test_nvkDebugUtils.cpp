// The debug log, the SQL error files and the debug-mode switch at start, on real files in a temporary
// application folder with a fixed clock.

#include "common/TestEnvironment.h"
#include "common/TestFiles.h"
#include "core/nvkDebugUtils.h"
#include "platform/AppContext.h"
#include "platform/DebuggerPresence.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Writes log lines and SQL error files under a temporary application folder and compares what
// lands on disk with the expected text. The clock is pinned, so time stamps and file names are
// known in advance. Indentation depth, debug mode, clock and application folder are process-wide
// state: init() sets them before each test and cleanup() puts them back, even after a failed
// check. The tests cover line format, choice of file, the session that frames a debug run, failing
// files and clocks, and two threads writing at once.
QDateTime moment(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return AppContext::wallClock(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The provider holds its own copy of the moment, so time stands still until the next call.
void setClock(const QDateTime &value)
{
    AppContext::setNowProvider([value] { return value; });
}

// The lines of a log file; every line must end with CR LF.
QStringList logLines(const QString &path)
{
    // A missing file and an empty one both count as no lines, provided readFile() gives no bytes
    // for them.
    const QByteArray bytes = readFile(path);
    if (bytes.isEmpty())
        return {};
    // Reported as a line of its own, so that the caller's comparison fails and shows the reason.
    if (!bytes.endsWith("\r\n"))
        return {QStringLiteral("<file does not end with CR LF>")};
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // The final CR LF leaves an empty piece after it: "a", CR LF, "b", CR LF splits into "a", "b"
    // and "", and the last is dropped.
    lines.removeLast();
    return lines;
}

// Command-line arguments in the form main() receives them.
class Arguments {
public:
    explicit Arguments(const QStringList &parameters)
    {
        storage_.push_back(QByteArrayLiteral("fidelos"));
        for (const QString &parameter : parameters)
            storage_.push_back(parameter.toLocal8Bit());
        // Pointers are collected only once storage_ is complete, because a growing vector
        // relocates its elements. data() hands out writable memory, as char **argv demands.
        for (QByteArray &argument : storage_)
            pointers_.push_back(argument.data());
        // argv ends with a null pointer that argc() does not count, since it takes its number from
        // storage_.
        pointers_.push_back(nullptr);
    }
    int argc() const { return int(storage_.size()); }
    char **argv() { return pointers_.data(); }

private:
    std::vector<QByteArray> storage_;
    std::vector<char *> pointers_;
};

// The moment init() pins, in the form every timed line starts with. Changing one means changing
// the other.
const QString kStamp = QStringLiteral("2024/03/15 - 13:45:07.123: ");

}  // namespace

class NvkDebugUtilsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    // Lives as long as the test object and apart from the application folder, so the lines that
    // reset the depth do not show up in a day log.
    QTemporaryDir scratch_;

    // Asks for the application folder at each call, so the path follows setAppDir(); the date is
    // that of the pinned clock.
    QString dayLog() const { return AppContext::appDir() + QStringLiteral("LOGS/2024/03/Fidelos_20240315.log"); }

    // Brings the process-wide depth back to 0: a line far below 0, written to a scratch file.
    void resetDepth()
    {
        // Relies on the depth stopping at 0 however large the step down, which
        // logLeaveAtDepthZero() checks for a single step.
        WriteLog(QString(), 0, false, false, scratch_.filePath(QStringLiteral("reset.log")), -1000000);
    }

private Q_SLOTS:
    void init()
    {
        // The folder and the clock are in place before resetDepth() writes its line, so that line
        // already depends on nothing of the machine.
        appDir_ = TestEnvironment::useTemporaryAppDir();
        AppContext::setExeBaseName(QStringLiteral("Fidelos"));
        setClock(moment(2024, 3, 15, 13, 45, 7, 123));
        SetDebugMode(false);
        resetDepth();
    }

    void cleanup()
    {
        // Runs after a test that stopped at a failed check too, so an unmatched LogEnter() does
        // not indent the next test's lines.
        resetDepth();
        SetDebugMode(false);
        AppContext::setNowProvider({});
        AppContext::setAppDir(QString());
        // The folder is removed last, when the application context no longer points to it.
        appDir_.reset();
    }

    // LogEnter() writes at the old depth and then goes one deeper; LogLeave() comes back first and
    // then writes, so both marks of a pair stand in the same column. One level is three spaces.
    void lineFormatAndIndentation()
    {
        WriteLog(QStringLiteral("Estación ñandú"));
        LogEnter(QStringLiteral("Proceso"));
        WriteLog(QStringLiteral("dentro"));
        // Level -1 means the current depth. Without the time the line still keeps its indentation.
        WriteLog(QStringLiteral("sin hora"), -1, false);
        WriteLog(QStringLiteral("nivel 0"), 0);
        // An explicit level replaces the current depth for this line alone: 2 gives six spaces
        // although the depth is 1.
        WriteLog(QStringLiteral("nivel 2"), 2);
        LogLeave(QStringLiteral("Proceso"));
        WriteLog(QStringLiteral("fuera"));

        // Compared as raw bytes rather than through logLines(), which pins down the UTF-8 encoding
        // and the absence of a byte order mark as well.
        const QByteArray expected =
            (kStamp + QStringLiteral("Estación ñandú\r\n") + kStamp + QStringLiteral("--> Proceso\r\n") + kStamp
             + QStringLiteral("   dentro\r\n") + QStringLiteral("   sin hora\r\n") + kStamp
             + QStringLiteral("nivel 0\r\n") + kStamp + QStringLiteral("      nivel 2\r\n") + kStamp
             + QStringLiteral("<-- Proceso\r\n") + kStamp + QStringLiteral("fuera\r\n"))
                .toUtf8();
        QCOMPARE(readFile(dayLog()), expected);
    }

    // A suppressed LogEnter() must not go deeper, nor its LogLeave() come back: "cuerpo" is
    // indented by three spaces, not six, and the outer closing mark returns to column 0.
    void debugOnlyLineWhileOffLeavesDepth()
    {
        LogEnter(QStringLiteral("exterior"));
        LogEnter(QStringLiteral("interior"), true);
        WriteLog(QStringLiteral("cuerpo"));
        WriteLog(QStringLiteral("solo debug"), -1, true, true);
        LogLeave(QStringLiteral("interior"), true);
        LogLeave(QStringLiteral("exterior"));
        WriteLog(QStringLiteral("después"));

        QCOMPARE(logLines(dayLog()),
                 QStringList({kStamp + QStringLiteral("--> exterior"), kStamp + QStringLiteral("   cuerpo"),
                              kStamp + QStringLiteral("<-- exterior"), kStamp + QStringLiteral("después")}));
    }

    void debugOnlyLineWhileOnIsWritten()
    {
        SetDebugMode(true);
        LogEnter(QStringLiteral("interior"), true);
        WriteLog(QStringLiteral("solo debug"), -1, true, true);
        LogLeave(QStringLiteral("interior"), true);
        QCOMPARE(logLines(dayLog()),
                 QStringList({kStamp + QStringLiteral("--> interior"), kStamp + QStringLiteral("   solo debug"),
                              kStamp + QStringLiteral("<-- interior")}));
    }

    // Were the depth to drop to -1, a later LogEnter() would only bring it back to 0 and its body
    // would lose the indentation.
    void logLeaveAtDepthZero()
    {
        LogLeave(QStringLiteral("sin pareja"));
        WriteLog(QStringLiteral("siguiente"));
        QCOMPARE(logLines(dayLog()),
                 QStringList({kStamp + QStringLiteral("<-- sin pareja"), kStamp + QStringLiteral("siguiente")}));
    }

    // The two moments of each row are one millisecond apart, on either side of a change of day,
    // month or year.
    void lineGoesToTheFileOfItsMoment_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("second");
        QTest::addColumn<QString>("firstFile");
        QTest::addColumn<QString>("secondFile");
        QTest::newRow("new day") << moment(2024, 3, 14, 23, 59, 59, 999) << moment(2024, 3, 15, 0, 0, 0, 0)
                                 << "LOGS/2024/03/Fidelos_20240314.log"
                                 << "LOGS/2024/03/Fidelos_20240315.log";
        QTest::newRow("new month") << moment(2024, 3, 31, 23, 59, 59, 999) << moment(2024, 4, 1, 0, 0, 0, 0)
                                   << "LOGS/2024/03/Fidelos_20240331.log"
                                   << "LOGS/2024/04/Fidelos_20240401.log";
        QTest::newRow("new year") << moment(2023, 12, 31, 23, 59, 59, 999) << moment(2024, 1, 1, 0, 0, 0, 0)
                                  << "LOGS/2023/12/Fidelos_20231231.log"
                                  << "LOGS/2024/01/Fidelos_20240101.log";
    }

    void lineGoesToTheFileOfItsMoment()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, second);
        QFETCH(QString, firstFile);
        QFETCH(QString, secondFile);
        const QString secondFolder = QFileInfo(AppContext::appDir() + secondFile).path();

        setClock(first);
        WriteLog(QStringLiteral("antes"));
        // Has to be asked between the two writes, since the second one creates the folder.
        const bool secondFolderExisted = QDir(secondFolder).exists();
        setClock(second);
        WriteLog(QStringLiteral("después"));

        // The stamp is built from the row's own moment, because kStamp holds only for the clock
        // set in init().
        QCOMPARE(
            logLines(AppContext::appDir() + firstFile),
            QStringList({first.toString(QStringLiteral("yyyy/MM/dd - HH:mm:ss.zzz: ")) + QStringLiteral("antes")}));
        QCOMPARE(
            logLines(AppContext::appDir() + secondFile),
            QStringList({second.toString(QStringLiteral("yyyy/MM/dd - HH:mm:ss.zzz: ")) + QStringLiteral("después")}));
        // In the "new day" row both files share LOGS/2024/03, which the first write has already
        // made, so the check applies only where the folder changes.
        if (QFileInfo(AppContext::appDir() + firstFile).path() != secondFolder)
            QVERIFY(!secondFolderExisted);
    }

    void commandLineSwitchesDebugMode_data()
    {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<bool>("debugMode");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("DEBUG") << QStringList({"DEBUG"}) << true;
        QTest::newRow("debug lower case") << QStringList({"debug"}) << true;
        QTest::newRow("/debug") << QStringList({"/debug"}) << true;
        QTest::newRow("\\Debug") << QStringList({"\\Debug"}) << true;
        QTest::newRow("-DEBUG") << QStringList({"-DEBUG"}) << true;
        QTest::newRow("--debug") << QStringList({"--debug"}) << false;
        QTest::newRow("debugger") << QStringList({"debugger"}) << false;
        QTest::newRow("later parameter") << QStringList({"uno", "dos", "-debug"}) << true;
    }

    void commandLineSwitchesDebugMode()
    {
        QFETCH(QStringList, parameters);
        QFETCH(bool, debugMode);
        if (DebuggerPresence::attached())
            QSKIP("A debugger is attached: debug mode is on whatever the command line says.");

        SetDebugMode(!debugMode);  // the session decides, whatever the flag was
        {
            // The inner block ends the session, whose destructor writes the last line, before the
            // log is read. The arguments are declared first and so outlive the session.
            Arguments arguments(parameters);
            DebugLogSession session(arguments.argc(), arguments.argv());
            QCOMPARE(IsDebugMode(), debugMode);
        }
        // With debug mode off not even the file appears, so the first and last lines of a session
        // are debug-only.
        const QStringList lines = logLines(dayLog());
        if (debugMode)
            QCOMPARE(lines, QStringList({kStamp + QStringLiteral("--> Comienza el programa ..."),
                                         kStamp + QStringLiteral("<-- Termina el programa.")}));
        else
            QVERIFY(!QFile::exists(dayLog()));
    }

    // The session's first line opens a level, so whatever is written during the run stands at
    // least three spaces in, between the two frame lines at column 0.
    void debugRunIsFramedByFirstAndLastLine()
    {
        {
            Arguments arguments({QStringLiteral("-debug")});
            DebugLogSession session(arguments.argc(), arguments.argv());
            WriteLog(QStringLiteral("uno"));
            LogEnter(QStringLiteral("Proceso"));
            WriteLog(QStringLiteral("dos"), -1, true, true);
            WriteLog(QStringLiteral("sin hora"), -1, false);
            LogLeave(QStringLiteral("Proceso"));
            WriteLog(QStringLiteral("tres"));
        }
        const QStringList lines = logLines(dayLog());
        // Six lines from the body, counting the two marks of "Proceso", plus the two of the
        // session.
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.first(), kStamp + QStringLiteral("--> Comienza el programa ..."));
        QCOMPARE(lines.last(), kStamp + QStringLiteral("<-- Termina el programa."));
        for (int i = 1; i < lines.size() - 1; ++i) {
            // The line written without time has no stamp to cut off; its indentation starts at the
            // first character.
            const QString text = lines[i].startsWith(kStamp) ? lines[i].mid(kStamp.size()) : lines[i];
            QVERIFY2(text.startsWith(QStringLiteral("   ")), qPrintable(lines[i]));
        }
    }

    // The statement goes out as it came, with its mixed LF and CR LF breaks. Only the lines added
    // after it are sure to use CR LF.
    void sqlErrorFileContents()
    {
        const QString sql = QStringLiteral("SELECT *\nFROM R03\r\nWHERE Clave = 'ñ'");
        WriteSQLErrorFile(EDatabaseError(QStringLiteral("Table 'R03' doesn't exist")), sql);

        const QString path = AppContext::appDir() + QStringLiteral("DEBUG/SQLERROR_20240315_134507.123.txt");
        QCOMPARE(readFile(path), (sql
                                  + QStringLiteral("\r\n\r\nExceptionClass: EDatabaseError\r\n"
                                                   "ExceptionMessage: Table 'R03' doesn't exist\r\n"))
                                     .toUtf8());
    }

    // The file name is made of the time down to the millisecond, so the second error replaces the
    // first. The first text is the longer one: a file overwritten without being truncated would
    // show its tail.
    void twoSqlErrorsInOneMillisecondLeaveOneFile()
    {
        WriteSQLErrorFile(EDatabaseError(QStringLiteral("primero")), QStringLiteral("SELECT 1 FROM dual WHERE 1 = 1"));
        WriteSQLErrorFile(EConvertError(QStringLiteral("segundo")), QStringLiteral("SELECT 2"));

        const QDir debugDir(AppContext::appDir() + QStringLiteral("DEBUG"));
        QCOMPARE(debugDir.entryList(QDir::Files), QStringList({QStringLiteral("SQLERROR_20240315_134507.123.txt")}));
        QCOMPARE(readFile(debugDir.filePath(QStringLiteral("SQLERROR_20240315_134507.123.txt"))),
                 QByteArrayLiteral("SELECT 2\r\n\r\nExceptionClass: EConvertError\r\nExceptionMessage: segundo\r\n"));
    }

    // No folder can be made below a regular file, whatever the user's rights, so this fails for
    // root as well. Unlike the log, the SQL error file reports its failure to the caller.
    void unwritableSqlErrorFileRaises()
    {
        QFile blocker(appDir_->filePath(QStringLiteral("archivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        AppContext::setAppDir(blocker.fileName() + QStringLiteral("/app"));  // a folder below a regular file

        QVERIFY_THROWS_EXCEPTION(EInOutError,
                                 WriteSQLErrorFile(EDatabaseError(QStringLiteral("x")), QStringLiteral("SELECT 1")));
    }

    void unwritableLogFolderNeverRaises()
    {
        QFile blocker(appDir_->filePath(QStringLiteral("archivo")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Kept so that the second half of the test can return to the folder that init() made.
        const QString writableDir = AppContext::appDir();
        AppContext::setAppDir(blocker.fileName() + QStringLiteral("/app"));

        // Any exception escaping here fails the test.
        WriteLog(QStringLiteral("perdida"));
        LogEnter(QStringLiteral("entrada"));
        LogLeave(QStringLiteral("salida"));
        QVERIFY(!QFile::exists(blocker.fileName() + QStringLiteral("/app/LOGS")));

        // The unreachable file does not hold back the lines of a reachable one.
        AppContext::setAppDir(writableDir);
        // Only this line is expected: the three lost ones do not turn up in the reachable file,
        // and the depth is back at 0 after the LogEnter() and LogLeave() pair.
        WriteLog(QStringLiteral("escrita"));
        QCOMPARE(logLines(dayLog()), QStringList({kStamp + QStringLiteral("escrita")}));
    }

    void fileThatFailsToOpenKeepsItsLines()
    {
        const QString folder = appDir_->filePath(QStringLiteral("otra"));
        const QString own = folder + QStringLiteral("/propio.log");
        // With a path of its own the line does not make the folder, unlike the day log. It stays
        // in memory until a later write can open the file.
        WriteLog(QStringLiteral("uno"), -1, true, false, own);  // its folder does not exist yet
        WriteLog(QStringLiteral("del día"));
        QCOMPARE(logLines(dayLog()), QStringList({kStamp + QStringLiteral("del día")}));
        QVERIFY(!QFile::exists(own));

        QVERIFY(QDir().mkpath(folder));
        // This write opens the file and first puts down the waiting line, so the order of the
        // calls is kept.
        WriteLog(QStringLiteral("dos"), -1, true, false, own);
        QCOMPARE(logLines(own), QStringList({kStamp + QStringLiteral("uno"), kStamp + QStringLiteral("dos")}));
    }

    // Tries the program's own exception type and a plain standard one, since logging must swallow
    // both. LogEnter() is used because a depth raised before the failure would indent the last
    // line.
    void failingClockNeverRaises()
    {
        AppContext::setNowProvider([]() -> QDateTime { throw EInOutError(QStringLiteral("reloj")); });
        LogEnter(QStringLiteral("no se escribe"));
        AppContext::setNowProvider([]() -> QDateTime { throw std::runtime_error("reloj"); });
        LogEnter(QStringLiteral("tampoco"));

        setClock(moment(2024, 3, 15, 13, 45, 7, 123));
        WriteLog(QStringLiteral("sin sangría"));  // the failed writes left the depth alone
        QCOMPARE(logLines(dayLog()), QStringList({kStamp + QStringLiteral("sin sangría")}));
    }

    void concurrentWritesLoseAndGarbleNothing()
    {
        constexpr int kLinesPerThread = 5000;
        auto writer = [](int thread) {
            // Numbers are padded to five digits, 00000 to 04999, which is what the pattern below
            // expects. The threads contain no test macros; all checking happens after both have
            // joined.
            for (int i = 0; i < kLinesPerThread; ++i)
                WriteLog(QStringLiteral("hilo %1 línea %2").arg(thread).arg(i, 5, 10, QLatin1Char('0')));
        };
        std::thread first(writer, 1);
        std::thread second(writer, 2);
        first.join();
        second.join();

        const QStringList lines = logLines(dayLog());
        QCOMPARE(lines.size(), 2 * kLinesPerThread);
        const QRegularExpression shape(QStringLiteral("^2024/03/15 - 13:45:07\\.123: hilo ([12]) línea (\\d{5})$"));
        QSet<QString> seen;
        // Indexed by the thread number, 1 or 2; element 0 is unused. Starting at -1 makes 0 the
        // first number accepted.
        int last[3] = {-1, -1, -1};
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = shape.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            const int thread = match.captured(1).toInt();
            const int number = match.captured(2).toInt();
            // Demanding exactly the previous number plus one catches lost, repeated and swapped
            // lines alike, while the two threads may interleave freely.
            QVERIFY2(number == last[thread] + 1, qPrintable(line));  // each thread's lines in its own order
            last[thread] = number;
            seen.insert(line);
        }
        // Each text carries its thread and number, so 10000 different lines mean that nothing was
        // written twice.
        QCOMPARE(seen.size(), 2 * kLinesPerThread);
    }
};

QTEST_GUILESS_MAIN(NvkDebugUtilsTest)
#include "test_nvkDebugUtils.moc"

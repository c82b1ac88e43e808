// The cutting tool kept running for a batch: every job is answered exactly as a separate run of the tool
// answers it, one start serves every job, a tool without the batch mode is run once per job, and a lost
// server is started again.

#include "ClockRecording.h"
#include "common/TestEnvironment.h"

#include "clips/HerramientaDeCorte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/types.h>
#include <cerrno>
#include <csignal>

namespace {

// The real tool is expected beside the test executable. The tests run it directly as the
// reference, and the wrapper scripts hand over to it.
QString Tool() { return QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box"); }

// The first two settings stay null: these tests pass complete argument lists to Ejecuta, so only
// the tool's path matters here.
ConfiguracionMP4Box With(const QString &tool) { return {QString(), QString(), tool}; }

// A shell script standing for the tool: Body runs first, then the real tool with the same arguments.
QString Wrapper(const QTemporaryDir &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder.filePath(name);
    QFile script(path);
    // On failure the caller gets an empty tool path, which then makes its own checks fail.
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    // exec replaces the shell instead of starting a child, so the number Body notes as $$ is also
    // the tool's, and a limit set in Body stays in force. The quoted "$@" keeps empty arguments
    // and spaces as they came. A Body whose last test is false goes on to exec, because the script
    // does not stop on a nonzero status.
    script.write("#!/bin/sh\n" + body + "\nexec '" + QFile::encodeName(Tool()) + "' \"$@\"\n");
    // Closing writes out the buffered text and allows the script to run: Linux refuses to execute
    // a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The lines a noting wrapper wrote: its process number and its arguments, one line per start.
QList<QByteArray> Starts(const QString &notes)
{
    QFile file(notes);
    // A file that was never written gives an empty list, but an existing empty file gives one
    // empty entry, since split always returns at least one part.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().split('\n') : QList<QByteArray>{};
}

QString Describe(const ProcessRunner::Result &result)
{
    return QStringLiteral("started %1, exit %2, crashed %3, error output: %4")
        .arg(result.started)
        .arg(result.exitCode)
        .arg(result.crashed)
        .arg(result.errorOutput);
}

// Signal 0 delivers nothing and only asks whether the process is there. A refusal for lack of
// permission still proves that it exists, so ESRCH alone means gone. A dead process that its
// parent has not collected counts as existing.
bool ProcessExists(qint64 pid) { return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH; }

// Gone, or dead and not yet collected by its parent.
bool HasEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The line reads like "4711 (mp4box) Z 1 ...". The part after the first ")" is trimmed to "Z 1
    // ...", whose first letter is the state, Z being a zombie.
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().split(')').value(1).trimmed().startsWith('Z');
}

}  // namespace

// QtTest calls initTestCase once, then init before each test function and each of its data rows.
// The tests share work_, which holds the recording, the scripts, the notes and the clips, so clips
// get names of their own.
class TestHerramientaDeCorte : public QObject {
    Q_OBJECT

private:
    // Held as a member so that the application folder lasts for the whole run; QTemporaryDir
    // deletes it when destroyed.
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir work_;
    QString recording_;  // 12 s of clock

    // The noting scripts append to this single file, so a test's count of starts is right only
    // because init removes it first.
    QString Notes() const { return work_.filePath(QStringLiteral("starts.txt")); }
    QString Noting() const
    {
        // One start of the server leaves a line such as "4711 -batch". The tests take the process
        // number before the first space and the arguments after it.
        return Wrapper(work_, QStringLiteral("mp4box-noting"),
                       "echo \"$$ $*\" >> '" + QFile::encodeName(Notes()) + "'");
    }
    QStringList CutInto(const QString &name) const
    {
        // Seconds 2 to 7 of the 12 s recording, so the first clock mark in a right clip is 2.
        return {QStringLiteral("-splitx"), QStringLiteral("2:7"), recording_, QStringLiteral("-out"),
                work_.filePath(name)};
    }

private Q_SLOTS:
    void initTestCase()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        QVERIFY(work_.isValid());
        recording_ = work_.filePath(QStringLiteral("reloj 20120131_140000.m4a"));
        // The recording's clock starts at 0, so a position in the file and the second it tells are
        // the same number.
        const QString error = ClockRecording::make(recording_, 0, 12, 16000, 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void init() { QFile::remove(Notes()); }

    void answersAsASeparateRun_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        // Both tools get the same jobs. The second exits with 2 when its first argument is -batch,
        // which forces Ejecuta onto the path of separate runs.
        const QStringList modes[] = {
            {QStringLiteral("batch"), Tool()},
            {QStringLiteral("one run per job"),
             Wrapper(work_, QStringLiteral("mp4box-sin-lote"), "[ \"$1\" = -batch ] && exit 2")}};
        for (const QStringList &mode : modes) {
            const auto row = [&](const char *what, const QStringList &arguments) {
                // The row's tag becomes, for example, "batch, a cut". The test compares against
                // that exact text to choose the row whose sound it checks, so the two must change
                // together.
                QTest::addRow("%s, %s", qPrintable(mode[0]), what) << mode[1] << arguments;
            };
            row("a cut", CutInto(QStringLiteral("corte.m4a")));
            row("an end past the end of the recording",
                {QStringLiteral("-splitx"), QStringLiteral("5:20"), recording_, QStringLiteral("-out"),
                 work_.filePath(QStringLiteral("largo.m4a"))});
            row("a join", {recording_, QStringLiteral("-cat"), recording_, QStringLiteral("-out"),
                           work_.filePath(QStringLiteral("unido.mp4"))});
            row("a missing source",
                {QStringLiteral("-splitx"), QStringLiteral("1:2"), work_.filePath(QStringLiteral("no existe.m4a")),
                 QStringLiteral("-out"), work_.filePath(QStringLiteral("nada.m4a"))});
            // "1-2" lacks the colon of a time range, so the tool refuses it before any recording
            // is involved.
            row("a bad command line", {QStringLiteral("-splitx"), QStringLiteral("1-2")});
            row("the usage text", {QStringLiteral("-h")});
            // The empty argument stands where the source belongs. If it were lost on the way to
            // the server, -out would move into its place and the answer would differ from that of
            // a separate run.
            row("an empty argument", {QStringLiteral("-splitx"), QStringLiteral("1:2"), QString(),
                                      QStringLiteral("-out"), work_.filePath(QStringLiteral("vacio.m4a"))});
        }
    }

    void answersAsASeparateRun()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        // The separate run comes first and sets the expectation. Both runs get identical
        // arguments, output path included, so error texts that name a file can be compared whole.
        const ProcessRunner::Result alone = ProcessRunner::RunAndWait(Tool(), arguments);
        // The path after -out, or empty for rows that write nothing; the later existence checks
        // then count as "not written".
        const QString output = arguments.contains(QStringLiteral("-out"))
                                   ? arguments[arguments.indexOf(QStringLiteral("-out")) + 1]
                                   : QString();
        const bool written = !output.isEmpty() && QFile::exists(output);
        // Without this, the file from the separate run would pass for one written by the served
        // job.
        QFile::remove(output);

        HerramientaDeCorte herramienta(With(tool));
        const ProcessRunner::Result served = herramienta.Ejecuta(arguments);
        QVERIFY2(
            served.started == alone.started && served.exitCode == alone.exitCode && served.crashed == alone.crashed
                && served.errorOutput == alone.errorOutput,
            qPrintable(QStringLiteral("alone: ") + Describe(alone) + QStringLiteral("\nserved: ") + Describe(served)));
        QCOMPARE(!output.isEmpty() && QFile::exists(output), written);
        if (QTest::currentDataTag() == QByteArrayLiteral("batch, a cut")) {
            const ClockRecording::Reading clip = ClockRecording::read(output);
            QVERIFY2(clip.error.isEmpty(), qPrintable(clip.error));
            QVERIFY(!clip.marks.isEmpty());
            QCOMPARE(clip.marks.constFirst().second, 2);
        }
        QFile::remove(output);
    }

    void oneStartServesEveryJob()
    {
        {
            // The inner block ends the tool's life before the checks below, because its destructor
            // is what must stop the server.
            HerramientaDeCorte herramienta(With(Noting()));
            for (int i = 0; i < 3; ++i) {
                const ProcessRunner::Result result = herramienta.Ejecuta(CutInto(QStringLiteral("lote%1.m4a").arg(i)));
                QVERIFY2(result.exitCode == 0 && !result.crashed, qPrintable(Describe(result)));
            }
        }
        const QList<QByteArray> starts = Starts(Notes());
        QCOMPARE(starts.size(), 1);
        QVERIFY2(starts.constFirst().endsWith(" -batch"), starts.constFirst().constData());
        // Ended with its owner: no server is left running.
        QVERIFY(!ProcessExists(starts.constFirst().split(' ').constFirst().toLongLong()));
    }

    void toolWithoutBatchModeRunsOncePerJob()
    {
        const QString refusing =
            Wrapper(work_, QStringLiteral("mp4box-rehusa"),
                    "echo \"$*\" >> '" + QFile::encodeName(Notes()) + "'\n[ \"$1\" = -batch ] && exit 2");
        HerramientaDeCorte herramienta(With(refusing));
        for (int i = 0; i < 2; ++i) {
            const ProcessRunner::Result result = herramienta.Ejecuta(CutInto(QStringLiteral("solo%1.m4a").arg(i)));
            QVERIFY2(result.exitCode == 0 && !result.crashed, qPrintable(Describe(result)));
        }
        // Asked once for the batch mode, then one run per job.
        const QList<QByteArray> starts = Starts(Notes());
        QCOMPARE(starts.size(), 3);
        // This script notes no process number, so the lines begin with the arguments themselves.
        QCOMPARE(starts[0], QByteArray("-batch"));
        QVERIFY(starts[1].startsWith("-splitx 2:7 ") && starts[2].startsWith("-splitx 2:7 "));
    }

    void killedJobEndsThatJobOnly()
    {
        // The server runs under a file-size limit that any clip exceeds: the job dies by a signal, told as
        // an interrupted run, and the same server answers the next job.
        const QString limited = Wrapper(work_, QStringLiteral("mp4box-limitado"),
                                        "echo \"$$ $*\" >> '" + QFile::encodeName(Notes()) + "'\nulimit -f 8");
        // In a POSIX shell the limit counts blocks of 512 bytes, so 8 is 4 KiB. It passes through
        // exec and to child processes, and writing past it raises SIGXFSZ, which kills by default.
        HerramientaDeCorte herramienta(With(limited));
        const ProcessRunner::Result killed = herramienta.Ejecuta(CutInto(QStringLiteral("grande.m4a")));
        QVERIFY2(killed.started && killed.crashed, qPrintable(Describe(killed)));
        QVERIFY(!QFile::exists(work_.filePath(QStringLiteral("grande.m4a"))));
        // A bad command line writes no file, so the limit still in force cannot touch this job.
        const ProcessRunner::Result next = herramienta.Ejecuta({QStringLiteral("-splitx"), QStringLiteral("1-2")});
        QVERIFY2(next.exitCode == 2 && !next.crashed && next.errorOutput.startsWith(QStringLiteral("mp4box: ")),
                 qPrintable(Describe(next)));
        // A single start proves that the same server outlived the killed job and gave the second
        // answer.
        QCOMPARE(Starts(Notes()).size(), 1);
    }

    void lostServerIsStartedAgain()
    {
        HerramientaDeCorte herramienta(With(Noting()));
        QCOMPARE(herramienta.Ejecuta(CutInto(QStringLiteral("antes.m4a"))).exitCode, 0);
        const qint64 server = Starts(Notes()).constFirst().split(' ').constFirst().toLongLong();
        QCOMPARE(::kill(pid_t(server), SIGKILL), 0);
        // SIGKILL takes effect a moment later, hence the polling. The dead server is a child that
        // herramienta may not have collected yet, so HasEnded accepts a zombie where ProcessExists
        // would go on saying yes.
        QTRY_VERIFY(HasEnded(server));
        const ProcessRunner::Result after = herramienta.Ejecuta(CutInto(QStringLiteral("despues.m4a")));
        QVERIFY2(after.exitCode == 0 && !after.crashed, qPrintable(Describe(after)));
        QVERIFY(QFile::exists(work_.filePath(QStringLiteral("despues.m4a"))));
        // The lost server and its replacement. The job that found the server dead was itself
        // answered, not given up.
        QCOMPARE(Starts(Notes()).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestHerramientaDeCorte)
#include "test_HerramientaDeCorte.moc"

// The mp4box tool on real AAC recordings made at run time: cuts and joins hold the asked audio, every
// failure exits non-zero and leaves the folder as it was, and awkward file names are taken literally.

#include "ClockRecording.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

using namespace ClockRecording;

namespace {

// A stretch of clock in a file: `seconds` seconds starting at clock second `firstSecond`.
struct Piece {
    // The number of the clock second heard first. A piece {20, 5} covers clock seconds 20 to 24,
    // so its marks tell which recording they came from.
    int firstSecond = 0;
    // May be a fraction; a last partial second counts for a mark only if it lasts past its middle.
    double seconds = 0;
};
using Timeline = QList<Piece>;

}  // namespace

// The macro has to stand at global scope, which is why the unnamed namespace is closed and opened
// again around it. With Piece known as a metatype, QList<Piece> is one too, and Timeline can be a
// column of test data.
Q_DECLARE_METATYPE(Piece)

namespace {

// Where a piece ends inside a file made of pieces joined without re-encoding: a piece followed by another
// keeps its last frame whole, so the next one starts after all its frames.
double joinedLength(const Piece &piece) { return std::ceil(piece.seconds / frameSeconds - 1e-9) * frameSeconds; }

// Length of the joined file: each piece but the last is rounded up to whole frames by
// joinedLength(), whose small subtraction keeps a piece that is already a whole number of frames
// from gaining one more through rounding error.
double totalSeconds(const Timeline &timeline)
{
    double total = 0;
    // The last piece has nothing after it and counts with its own length. A single piece therefore
    // gives exactly its seconds: 12 for the clock.
    for (qsizetype i = 0; i < timeline.size(); ++i)
        total += i + 1 < timeline.size() ? joinedLength(timeline[i]) : timeline[i].seconds;
    return total;
}

// The marks a clip of seconds [from, to) of a file made of the pieces must hold, where they must be.
QList<Mark> expectedMarks(const Timeline &timeline, double from, double to)
{
    QList<Mark> marks;
    // Where the current piece begins in the joined file, not on the clock.
    double pieceStart = 0;
    for (const Piece &piece : timeline) {
        // Each second has its mark in its middle. A piece of 4.4 seconds gives marks at 0.5, 1.5,
        // 2.5 and 3.5, since 4.5 falls outside it.
        for (int k = 0; k + 0.5 < piece.seconds; ++k) {
            const double at = pieceStart + k + 0.5;
            // The clip includes its start and excludes its end. For 2.25 to 6.8 of the clock the
            // marks at 2.5 to 6.5 stay, and become 0.25, 1.25, 2.25, 3.25 and 4.25 in the clip,
            // for seconds 2 to 6.
            if (at >= from && at < to)
                marks.append({at - from, (piece.firstSecond + k) % clockSeconds});
        }
        // Advances by whole frames, as the joined file does. Adding the plain seconds would place
        // the marks of later pieces too early, by up to one frame for each join.
        pieceStart += joinedLength(piece);
    }
    return marks;
}

// Every mark found is one expected, at its place within one AAC frame (and a little for the pulse's
// edge); every expected mark with room for its tone in the clip is found. Empty when all is well.
QString compareMarks(const Reading &reading, const QList<Mark> &expected, double clipSeconds)
{
    const double tolerance = frameSeconds + 0.002;
    // The number and the place must both agree. The right second in the wrong place is reported
    // twice, as unexpected and as missing.
    const auto matches = [&](const Mark &a, const Mark &b) {
        return a.second == b.second && std::fabs(a.at - b.at) <= tolerance;
    };
    QStringList problems;
    // This direction catches foreign or shifted audio, and also covers marks close to the clip's
    // edges: they need not be found, but if they are, they must be expected ones.
    for (const Mark &found : reading.marks) {
        if (std::none_of(expected.begin(), expected.end(), [&](const Mark &e) { return matches(found, e); }))
            problems << QStringLiteral("unexpected second %1 at %2 s").arg(found.second).arg(found.at, 0, 'f', 4);
    }
    for (const Mark &wanted : expected) {
        // Marks too near an edge may be cut short, so they are not demanded. In the cut 2.25:6.8,
        // 4.55 seconds long, the mark at 4.25 would need room up to 4.70 and is skipped; in 3:8
        // the last one, at 4.5, needs 4.95 of 5 seconds and is required.
        if (wanted.at < 0.05 || wanted.at + 0.45 > clipSeconds)
            continue;
        if (std::none_of(reading.marks.begin(), reading.marks.end(), [&](const Mark &f) { return matches(f, wanted); }))
            problems << QStringLiteral("second %1 missing at %2 s").arg(wanted.second).arg(wanted.at, 0, 'f', 4);
    }
    // Without this a silent clip would pass whenever all its expected marks were skipped above.
    if (reading.marks.isEmpty())
        problems << QStringLiteral("no marks at all");
    return problems.join(QStringLiteral("; "));
}

// Every file and folder below a folder (hidden ones included) with a digest of its content.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // QMap keeps its keys sorted, so two snapshots compare directly and keys() can be held against
    // a sorted list of names.
    QMap<QString, QByteArray> entries;
    // Hidden is needed to see the tool's pending files, whose names begin with a dot, and System
    // to list pipes. Links to folders are not followed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The value kept for whatever is neither a folder nor a regular file that can be read,
        // such as a named pipe.
        QByteArray digest = it.fileInfo().isDir() ? "folder" : "special";
        QFile file(path);
        // isFile() must come before open(): opening a named pipe for reading would block until
        // something opened it for writing. A symbolic link to a file gets the digest of its
        // target, so the digest alone does not tell a link from a copy.
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        // Paths relative to the folder keep the temporary folder's name out of the comparison.
        entries.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return entries;
}

QString describe(const Run &run)
{
    return QStringLiteral("exit %1, stderr: %2").arg(run.exitCode).arg(QString::fromUtf8(run.err));
}

}  // namespace

// Each test starts the real tool as a separate process, in a temporary folder of its own, and
// judges it by exit code, output and the folder's content. The recordings in m_fixtures are made
// once by initTestCase() and shared, so tests must only read them or work on copies. QtTest runs
// the slots in their order of declaration, each one once for every row of its _data partner.
class TestMp4Box : public QObject {
    Q_OBJECT

private:
    // The tool is looked for beside the test's own executable, so both must be built into the same
    // folder.
    QString tool() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box"); }
    QString fixture(const QString &name) const { return m_fixtures.filePath(name); }
    Run mp4box(const QStringList &arguments, const QString &workingFolder = QString()) const
    {
        return run(tool(), arguments, workingFolder);
    }
    // Checks that a file holds the clip [from, to) of a file made of the pieces.
    void verifyClip(const QString &path, const Timeline &timeline, double from, double to, bool statesDuration = true);

    // Lives as long as the test object and is deleted with it, recordings included.
    QTemporaryDir m_fixtures;
    const Timeline m_clock{{0, 12}};                             // clock.m4a
    // The three cover separate clock seconds, 0 to 6, 20 to 24 and 30 to 33, so a mark in a joined
    // file shows which recording it came from and whether the order is right.
    const Piece m_first{0, 7}, m_second{20, 5}, m_third{30, 4};  // first.m4a, second.m4a, third.m4a

private Q_SLOTS:
    void initTestCase();
    void usage();
    void cut_data();
    void cut();
    void join_data();
    void join();
    void awkwardNames_data();
    void awkwardNames();
    void failures_data();
    void failures();
    void outputThatIsAnInput_data();
    void outputThatIsAnInput();
    void interruptedJobLeavesNothing();
    void leftoversOfKilledRunsAreRemoved();
    void batchEndsOnAMalformedJob_data();
    void batchEndsOnAMalformedJob();
};

// A check that fails here makes QtTest skip all the tests, which would otherwise fail one by one
// for want of their recordings. The program ffmpeg must be found on the machine.
void TestMp4Box::initTestCase()
{
    QVERIFY2(QFileInfo(tool()).isExecutable(), qPrintable(tool() + " is missing"));
    QVERIFY(m_fixtures.isValid());
    const struct {
        const char *name;
        Piece piece;
        int rate;
    } recordings[] = {{"clock.m4a", m_clock[0], 44100},
                      {"first.m4a", m_first, 44100},
                      {"second.m4a", m_second, 44100},
                      {"third.m4a", m_third, 44100},
                      {"slow.m4a", {0, 5}, 22050}};
    // The lengths and first seconds come from the same members that the tests build their
    // timelines from, so recordings and expectations cannot drift apart. The slow one differs in
    // sample rate, for the join that must be refused.
    for (const auto &r : recordings) {
        const QString error = make(fixture(r.name), r.piece.firstSecond, r.piece.seconds, r.rate);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // The same clock as raw ADTS frames, which can be fed through a pipe.
    Run adts =
        run("ffmpeg", {"-v", "error", "-i", fixture("clock.m4a"), "-c", "copy", "-f", "adts", fixture("clock.aac")});
    QVERIFY2(adts.exitCode == 0, adts.err.constData());
    // One second of test picture and no sound, for the case of a source without an audio stream.
    Run video = run("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=d=1:s=64x48:r=5", "-c:v", "mpeg4",
                               fixture("video.mp4")});
    QVERIFY2(video.exitCode == 0, video.err.constData());

    QFile whole(fixture("clock.m4a"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile truncated(fixture("truncated.m4a"));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    // The first half of a good recording, so it begins like a real one and breaks off. The file
    // objects flush and close when this method returns, before any test reads the files.
    truncated.write(bytes.left(bytes.size() / 2));
    QFile garbage(fixture("garbage.m4a"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray("these are not the bytes of a recording\n").repeated(200));
}

// Checks run from the outside in: the duration the file states, then whether it decodes, the
// decoded length, and last the marks. A failed check returns from this method only, so a caller
// with more to do must ask QTest::currentTestFailed().
void TestMp4Box::verifyClip(const QString &path, const Timeline &timeline, double from, double to, bool statesDuration)
{
    // A clip cannot reach past the recording, so the length asked is measured up to its end at
    // most.
    const double end = std::min(to, totalSeconds(timeline));
    const double length = end - from;
    // The stated duration and the decoded length are checked apart, because a container can state
    // a length that its audio does not have.
    if (statesDuration) {
        const double stated = statedSeconds(path);
        QVERIFY2(std::fabs(stated - length) <= frameSeconds,
                 qPrintable(QStringLiteral("states %1 s, asked %2 s").arg(stated).arg(length)));
    }
    const Reading reading = ClockRecording::read(path);
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    QVERIFY2(std::fabs(reading.decodedSeconds - length) <= frameSeconds,
             qPrintable(QStringLiteral("decodes to %1 s, asked %2 s").arg(reading.decodedSeconds).arg(length)));
    // The marks are sought up to the clamped end, the same one the length was worked out from.
    const QString problems = compareMarks(reading, expectedMarks(timeline, from, end), length);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

// Asking for help counts as success and writes to standard output, unlike the errors in
// failures(), which go to standard error.
void TestMp4Box::usage()
{
    const Run help = mp4box({"-h"});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.contains("-splitx START:END INPUT -out DST"));
    QVERIFY(help.out.contains("-cat FILE"));
}

// The first column is the text handed to the tool; from and to repeat it as numbers for
// verifyClip() and must be kept in step with it.
void TestMp4Box::cut_data()
{
    QTest::addColumn<QString>("times");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("destinationExists");

    QTest::newRow("whole seconds") << "3:8" << 3.0 << 8.0 << "clip.m4a" << false;
    // Both ends fall inside a second, and neither need fall on a frame boundary, so the one-frame
    // tolerance matters here.
    QTest::newRow("fractions") << "2.25:6.8" << 2.25 << 6.8 << "clip.m4a" << false;
    QTest::newRow("from the start") << "0:4" << 0.0 << 4.0 << "clip.m4a" << false;
    // Ends exactly at the recording's 12 seconds, the last end accepted; failures_data() has 12.5
    // as an end that must be refused.
    QTest::newRow("up to the end") << "7:12" << 7.0 << 12.0 << "clip.m4a" << false;
    // The shortest cut: its only mark, at 0.5, needs room up to 0.95 and so is still required.
    QTest::newRow("one second") << "10:11" << 10.0 << 11.0 << "clip.m4a" << false;
    QTest::newRow("mp4 container") << "1.7:5.2" << 1.7 << 5.2 << "clip.mp4" << false;
    QTest::newRow("over an existing file") << "3:8" << 3.0 << 8.0 << "clip.m4a" << true;
}

void TestMp4Box::cut()
{
    QFETCH(QString, times);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QString, destination);
    QFETCH(bool, destinationExists);

    QTemporaryDir work;
    const QString clip = work.filePath(destination);
    // The old content is no recording, so the clip can only verify if it was replaced entirely.
    if (destinationExists) {
        QFile old(clip);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older clip");
    }
    const Run done = mp4box({"-splitx", times, fixture("clock.m4a"), "-out", clip, "-tmp", QDir::tempPath()});
    QVERIFY2(done.exitCode == 0 && !done.crashed, qPrintable(describe(done)));
    // The destination must be the only entry, which also rules out a pending file left behind
    // under a hidden name.
    QCOMPARE(snapshot(work.path()).keys(), QStringList{destination});
    verifyClip(clip, m_clock, from, to);
}

// The names in braces are placeholders that join() replaces, since the work folder, and with it
// the output path, is new for every row.
void TestMp4Box::join_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("destinationHoldsFirst");
    QTest::addColumn<Timeline>("timeline");

    // The program's own join: the file after -cat is appended to the bare one.
    QTest::newRow("bare base, one appended")
        << QStringList{"-cat", "{second}", "{first}", "-out", "{out}"} << false << Timeline{m_first, m_second};
    // With no bare file the existing destination is the base, so the recording is appended to what
    // it already holds.
    QTest::newRow("appended to the destination")
        << QStringList{"-cat", "{second}", "-out", "{out}"} << true << Timeline{m_first, m_second};
    // No bare file and no destination yet: the first appended file becomes the beginning.
    QTest::newRow("new destination, two appended")
        << QStringList{"-out", "{out}", "-cat", "{first}", "-cat", "{second}"} << false << Timeline{m_first, m_second};
    QTest::newRow("three files") << QStringList{"{first}", "-cat", "{second}", "-cat", "{third}", "-out", "{out}"}
                                 << false << Timeline{m_first, m_second, m_third};
}

void TestMp4Box::join()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, destinationHoldsFirst);
    QFETCH(Timeline, timeline);

    QTemporaryDir work;
    const QString joined = work.filePath("ArchivoTemp.mp4");
    if (destinationHoldsFirst)
        QVERIFY(QFile::copy(fixture("first.m4a"), joined));
    // Works on the fetched copy of the row. The loop takes references so that the replacements
    // stay in the list.
    for (QString &argument : arguments) {
        argument.replace("{first}", fixture("first.m4a"));
        argument.replace("{second}", fixture("second.m4a"));
        argument.replace("{third}", fixture("third.m4a"));
        argument.replace("{out}", joined);
    }
    const Run done = mp4box(arguments);
    QVERIFY2(done.exitCode == 0 && !done.crashed, qPrintable(describe(done)));
    QCOMPARE(snapshot(work.path()).keys(), QStringList{"ArchivoTemp.mp4"});
    // The whole joined file is checked, so lost, repeated or swapped audio at any join shows up as
    // a missing or unexpected mark.
    verifyClip(joined, timeline, 0, totalSeconds(timeline));
    // A failure inside verifyClip() does not end this method by itself; cutting from a bad joined
    // file would only add misleading messages.
    if (QTest::currentTestFailed())
        return;

    // A clip across the first join, as the program cuts it from the joined file.
    const QString clip = work.filePath("fidelo.m4a");
    // The first piece lasts 7 seconds in every row, so this gives 5:10: clock seconds 5 and 6 from
    // the first recording, then 20, 21 and 22 from the second.
    const QString times = QStringLiteral("%1:%2").arg(timeline[0].seconds - 2).arg(timeline[0].seconds + 3);
    const Run cut = mp4box({"-splitx", times, joined, "-out", clip, "-tmp", work.path()});
    QVERIFY2(cut.exitCode == 0, qPrintable(describe(cut)));
    verifyClip(clip, timeline, timeline[0].seconds - 2, timeline[0].seconds + 3);
}

void TestMp4Box::awkwardNames_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("blanks") << "grabación de la mañana ";
    QTest::newRow("accents") << "Canción ñandú ÁÉÍÓÚ ü ";
    QTest::newRow("quotes") << "comillas \"dobles\" y 'simples' ";
    // Gives names such as "-out 14.m4a", which begin like an option but are complete arguments and
    // must be read as file names.
    QTest::newRow("leading dash") << "-out ";
    // If a shell ever read these names, touch would create a file called hacked, and the folder
    // comparison in awkwardNames() would show it.
    QTest::newRow("shell characters") << "$(touch hacked); `touch hacked` & | > ";
}

void TestMp4Box::awkwardNames()
{
    QFETCH(QString, prefix);
    QTemporaryDir work;
    const QString start = prefix + "14.m4a", end = prefix + "15.m4a";
    const QString joined = prefix + "unido.mp4", clip = prefix + "fidelo.m4a";
    QVERIFY(QFile::copy(fixture("first.m4a"), work.filePath(start)));
    QVERIFY(QFile::copy(fixture("second.m4a"), work.filePath(end)));

    // Relative names, so that a name really begins with whatever the prefix begins with.
    const Run joining = mp4box({"-cat", end, start, "-out", joined}, work.path());
    QVERIFY2(joining.exitCode == 0, qPrintable(describe(joining)));
    // The cut runs across the join at about 7 seconds, so the clip holds clock seconds 5, 6, 20
    // and 21.
    const Run cutting = mp4box({"-splitx", "5:9", joined, "-out", clip, "-tmp", "."}, work.path());
    QVERIFY2(cutting.exitCode == 0, qPrintable(describe(cutting)));

    QStringList expected{start, end, joined, clip};
    // Snapshot keys come out sorted, and where a name falls depends on the prefix, so the expected
    // list is sorted too.
    expected.sort();
    QCOMPARE(snapshot(work.path()).keys(), expected);
    verifyClip(work.filePath(clip), Timeline{m_first, m_second}, 5, 9);
}

// The names are relative to the work folder that failures() fills; good.m4a there is the 12-second
// clock. Each row should be wrong in one way only, or it could fail for another reason than the
// one it names.
void TestMp4Box::failures_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("unknown option") << QStringList{"-splitx", "1:2", "good.m4a", "-out", "clip.m4a", "-fast"};
    QTest::newRow("-splitx without times") << QStringList{"-splitx"};
    QTest::newRow("times without colon") << QStringList{"-splitx", "1-2", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("times with letters") << QStringList{"-splitx", "a:b", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("negative time") << QStringList{"-splitx", "-1:2", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("start equals end") << QStringList{"-splitx", "5:5", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("start after end") << QStringList{"-splitx", "6:3", "good.m4a", "-out", "clip.m4a"};
    // The clock is 12 seconds long, so a start at 12 leaves nothing to cut.
    QTest::newRow("start at the end") << QStringList{"-splitx", "12:14", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("start beyond the end") << QStringList{"-splitx", "50:60", "good.m4a", "-out", "clip.m4a"};
    // The start is valid and only the end lies outside: the tool must refuse, not hand over a
    // shorter clip.
    QTest::newRow("end past the end") << QStringList{"-splitx", "9:20", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("end half a second past the end") << QStringList{"-splitx", "9:12.5", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("-out missing") << QStringList{"-splitx", "1:2", "good.m4a"};
    QTest::newRow("-out without a name") << QStringList{"-splitx", "1:2", "good.m4a", "-out"};
    QTest::newRow("nothing to cut") << QStringList{"-splitx", "1:2", "-out", "clip.m4a"};
    QTest::newRow("two inputs") << QStringList{"-splitx", "1:2", "good.m4a", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("cut and join at once")
        << QStringList{"-splitx", "1:2", "good.m4a", "-cat", "good.m4a", "-out", "clip.m4a"};
    QTest::newRow("missing source") << QStringList{"-splitx", "1:2", "missing.m4a", "-out", "clip.m4a"};
    QTest::newRow("garbage source") << QStringList{"-splitx", "1:2", "garbage.m4a", "-out", "clip.m4a"};
    QTest::newRow("truncated source") << QStringList{"-splitx", "1:2", "truncated.m4a", "-out", "clip.m4a"};
    QTest::newRow("no audio stream") << QStringList{"-splitx", "0:1", "video.mp4", "-out", "clip.m4a"};
    QTest::newRow("destination folder missing")
        << QStringList{"-splitx", "1:2", "good.m4a", "-out", "no/such/folder/clip.m4a"};
    // The name looks like that of a recording, but failures() creates it as a folder.
    QTest::newRow("destination is a folder") << QStringList{"-splitx", "1:2", "good.m4a", "-out", "carpeta.m4a"};
    QTest::newRow("destination of unknown kind") << QStringList{"-splitx", "1:2", "good.m4a", "-out", "clip.xyz"};
    QTest::newRow("destination cannot hold AAC") << QStringList{"-splitx", "1:2", "good.m4a", "-out", "clip.mp3"};
    // The destination exists and must keep its old bytes, which the digests in the snapshot
    // verify.
    QTest::newRow("failed cut keeps the old file")
        << QStringList{"-splitx", "50:60", "good.m4a", "-out", "existing.m4a"};
    QTest::newRow("join of a missing file") << QStringList{"-cat", "missing.m4a", "good.m4a", "-out", "joined.mp4"};
    QTest::newRow("join of a garbage file") << QStringList{"-cat", "garbage.m4a", "good.m4a", "-out", "joined.mp4"};
    QTest::newRow("join of another sample rate") << QStringList{"-cat", "slow.m4a", "good.m4a", "-out", "joined.mp4"};
    // With no bare file the destination is the base, and existing.m4a holds only a line of text.
    QTest::newRow("join onto a destination that is no recording")
        << QStringList{"-cat", "good.m4a", "-out", "existing.m4a"};
    QTest::newRow("join into a missing folder")
        << QStringList{"-cat", "good.m4a", "good.m4a", "-out", "no/such/joined.mp4"};
}

void TestMp4Box::failures()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    for (const char *name : {"garbage.m4a", "truncated.m4a", "video.mp4", "slow.m4a"})
        QVERIFY(QFile::copy(fixture(name), work.filePath(name)));
    QVERIFY(QFile::copy(fixture("clock.m4a"), work.filePath("good.m4a")));
    QVERIFY(QDir(work.path()).mkdir("carpeta.m4a"));
    QFile existing(work.filePath("existing.m4a"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("an older clip");
    // Closing writes out the buffered text. Without it the snapshot could read an empty file and
    // then see a change the tool did not make.
    existing.close();
    const QMap<QString, QByteArray> before = snapshot(work.path());

    const Run done = mp4box(arguments, work.path());
    // A crash is ruled out separately: the tool has to refuse the job itself, not die over it.
    QVERIFY2(done.exitCode != 0 && !done.crashed, qPrintable(describe(done)));
    QVERIFY2(done.err.startsWith("mp4box: "), done.err.constData());
    // Compares names and digests, so it catches new files, removed files and changed content
    // alike.
    QCOMPARE(snapshot(work.path()), before);
}

// Each row reaches one file under two names or twice under the same one. Writing the output would
// destroy the source, so the tool must notice before it writes.
void TestMp4Box::outputThatIsAnInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    // In the work folder: good.m4a, link.m4a (a symbolic link to it), hard.m4a (a hard link to it) and
    // sub/, a folder.
    QTest::newRow("cut onto its source") << QStringList{"-splitx", "1:2", "good.m4a", "-out", "good.m4a"};
    QTest::newRow("cut onto its source by another path")
        << QStringList{"-splitx", "1:2", "good.m4a", "-out", "sub/../good.m4a"};
    QTest::newRow("cut onto a symbolic link to its source")
        << QStringList{"-splitx", "1:2", "good.m4a", "-out", "link.m4a"};
    QTest::newRow("cut of a link onto the source") << QStringList{"-splitx", "1:2", "link.m4a", "-out", "good.m4a"};
    // A hard link has a path of its own and nothing to resolve, so comparing paths, even resolved
    // ones, cannot reveal that both names are one file.
    QTest::newRow("cut onto a hard link to its source")
        << QStringList{"-splitx", "1:2", "good.m4a", "-out", "hard.m4a"};
    QTest::newRow("join onto its base") << QStringList{"-cat", "other.m4a", "good.m4a", "-out", "good.m4a"};
    QTest::newRow("join onto an appended file") << QStringList{"-cat", "good.m4a", "other.m4a", "-out", "link.m4a"};
    // There is no bare file, so hard.m4a is both base and destination, and the appended good.m4a
    // is that same file.
    QTest::newRow("join onto the destination appended again") << QStringList{"-cat", "good.m4a", "-out", "hard.m4a"};
}

void TestMp4Box::outputThatIsAnInput()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir work;
    QVERIFY(QFile::copy(fixture("clock.m4a"), work.filePath("good.m4a")));
    QVERIFY(QFile::copy(fixture("first.m4a"), work.filePath("other.m4a")));
    // The link's target is a relative name, which is resolved from the folder the link is in.
    QVERIFY(QFile::link("good.m4a", work.filePath("link.m4a")));
    QCOMPARE(::link(QFile::encodeName(work.filePath("good.m4a")).constData(),
                    QFile::encodeName(work.filePath("hard.m4a")).constData()),
             0);
    // Needed for the path sub/../good.m4a, which resolves only if sub exists.
    QVERIFY(QDir(work.path()).mkdir("sub"));
    const QMap<QString, QByteArray> before = snapshot(work.path());

    const Run done = mp4box(arguments, work.path());
    QVERIFY2(done.exitCode == 1 && !done.crashed, qPrintable(describe(done)));
    // Checks the reason too, since a job refused for anything else would also leave the folder
    // unchanged.
    QVERIFY2(done.err.contains("is the same file as the input"), done.err.constData());
    QCOMPARE(snapshot(work.path()), before);
    // The snapshot reads through the link, so a link replaced by an identical copy would go
    // unnoticed there.
    QVERIFY(QFileInfo(work.filePath("link.m4a")).isSymLink());
}

void TestMp4Box::interruptedJobLeavesNothing()
{
    // The source is a pipe that this test keeps open: the tool copies what it gets and waits for more,
    // with its output under way, until it is told to stop.
    QTemporaryDir work;
    const QByteArray pipe = QFile::encodeName(work.filePath("live.aac"));
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    QProcess process;
    process.start(tool(), {"-cat", work.filePath("live.aac"), "-out", work.filePath("clip.aac")});
    QVERIFY(process.waitForStarted());

    int writer = -1;
    // One minute for both waits below together, so a tool that hangs fails the test instead of
    // blocking it.
    QDeadlineTimer deadline(60000);
    while (writer < 0 && !deadline.hasExpired() && process.state() == QProcess::Running) {
        // Without O_NONBLOCK this open would block until the tool opened the other end, and the
        // deadline would never be looked at.
        writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);  // fails until the tool opens the pipe
        if (writer < 0)
            QTest::qWait(10);
    }
    QVERIFY2(writer >= 0, "the tool never opened its source");
    ::fcntl(writer, F_SETFL, ::fcntl(writer, F_GETFL) & ~O_NONBLOCK);
    QFile adts(fixture("clock.aac"));
    QVERIFY(adts.open(QIODevice::ReadOnly));
    const QByteArray bytes = adts.readAll();
    // The descriptor is blocking again by now, so a full pipe makes the write wait for the tool to
    // read on. One call may still take only part of the bytes, hence the loop.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(writer, bytes.constData() + done, size_t(bytes.size() - done));
        QVERIFY2(n > 0, strerror(errno));
        done += n;
    }

    const auto pendingFiles = [&] { return QDir(work.path()).entryList({".mp4box-*"}, QDir::Files | QDir::Hidden); };
    // The job must be stopped while its output is under way; stopped any earlier there would be
    // nothing to clean up and the test would prove nothing.
    while (pendingFiles().isEmpty() && !deadline.hasExpired() && process.state() == QProcess::Running)
        QTest::qWait(10);
    QVERIFY2(!pendingFiles().isEmpty(), "the tool never started its output");

    process.terminate();
    // The pipe is closed only after the tool has ended. Closed before, it would signal the end of
    // the input, and the job could finish normally instead of being interrupted.
    QVERIFY(process.waitForFinished());
    ::close(writer);
    // Qt reports CrashExit for a process ended by a signal: the tool removes its pending file and
    // still dies of the signal, so its caller can tell it was stopped.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // Only the pipe made by this test remains, with neither a pending file nor a half-written
    // clip.
    QCOMPARE(snapshot(work.path()).keys(), QStringList{"live.aac"});
}

void TestMp4Box::leftoversOfKilledRunsAreRemoved()
{
    // A job fed through a pipe stays under way with its pending file; a job killed outright leaves its
    // own behind. The next job writing into the folder removes the leftover and leaves the live one.
    // Both write ADTS, which needs no index at the end, so the live one can be finished by closing its pipe.
    QTemporaryDir work;
    const auto pendingFiles = [&] { return QDir(work.path()).entryList({".mp4box-*"}, QDir::Files | QDir::Hidden); };
    QFile adts(fixture("clock.aac"));
    QVERIFY(adts.open(QIODevice::ReadOnly));
    const QByteArray bytes = adts.readAll();

    // A running job with the writing end of its pipe. If a check returns early, the destructor
    // closes the pipe, and the QProcess member, destroyed after that, ends a tool still running.
    struct Live {
        QProcess process;
        int writer = -1;
        ~Live()
        {
            if (writer >= 0)
                ::close(writer);
        }
    };
    // Returns once the job has read input and has its pending file in the folder. The checks
    // inside leave only the lambda, so each call is followed by a look at
    // QTest::currentTestFailed().
    const auto startLive = [&](Live &live, const QString &name) {
        const QByteArray pipe = QFile::encodeName(work.filePath(name + ".aac"));
        QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
        // Counted before the start, so that the new job's pending file can be told from those
        // already there.
        const QStringList before = pendingFiles();
        live.process.start(tool(), {"-cat", work.filePath(name + ".aac"), "-out", work.filePath(name + "-clip.aac")});
        QVERIFY(live.process.waitForStarted());
        QDeadlineTimer deadline(60000);
        while (live.writer < 0 && !deadline.hasExpired() && live.process.state() == QProcess::Running) {
            live.writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (live.writer < 0)
                QTest::qWait(10);
        }
        QVERIFY2(live.writer >= 0, "the tool never opened its source");
        ::fcntl(live.writer, F_SETFL, ::fcntl(live.writer, F_GETFL) & ~O_NONBLOCK);
        // On a blocking pipe a single write waits until the tool has taken everything that does
        // not fit, so the full length is expected back.
        QCOMPARE(::write(live.writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        while (pendingFiles().size() == before.size() && !deadline.hasExpired())
            QTest::qWait(10);
        QCOMPARE(pendingFiles().size(), before.size() + 1);
    };

    Live alive;
    startLive(alive, "alive");
    if (QTest::currentTestFailed())
        return;
    // The name of the live job's pending file, the only one at this point; the list must be the
    // same after the cleanup.
    const QStringList live = pendingFiles();

    Live killed;
    startLive(killed, "killed");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(pendingFiles().size(), 2);  // starting it took nothing from the live job
    killed.process.kill();
    QVERIFY(killed.process.waitForFinished());
    QCOMPARE(pendingFiles().size(), 2);  // SIGKILL runs no handler

    // Its destination is in the same folder as the leftover, which is what brings the cleanup
    // about.
    const Run next = mp4box({"-splitx", "1:3", fixture("clock.m4a"), "-out", work.filePath("next.m4a")});
    QVERIFY2(next.exitCode == 0, qPrintable(describe(next)));
    // Equal lists show three things at once: the killed job's file is gone, the live job's is
    // still there, and this job left none of its own.
    QCOMPARE(pendingFiles(), live);
    verifyClip(work.filePath("next.m4a"), m_clock, 1, 3);

    // The live job still finishes into its destination.
    ::close(alive.writer);
    // Keeps the destructor from closing the descriptor again, when its number might already belong
    // to something else.
    alive.writer = -1;
    // Closing the pipe gave the tool the end of its input, so it can complete the output and exit
    // by itself.
    QVERIFY(alive.process.waitForFinished());
    QCOMPARE(alive.process.exitCode(), 0);
    QVERIFY(QFileInfo(work.filePath("alive-clip.aac")).size() > 0);
    QVERIFY(pendingFiles().isEmpty());
}

// A job is a line with the number of arguments, then for each argument a line with its length in
// bytes and the bytes themselves, with no line break after them.
void TestMp4Box::batchEndsOnAMalformedJob_data()
{
    // What the server reads after its greeting; the jobs it answers are checked by the program's own test
    // of the exchange (test_HerramientaDeCorte).
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("no job") << QByteArray() << 0 << QByteArray() << QByteArray();
    // One argument of two bytes, -h. The input then ends between jobs, which is a normal end with
    // exit code 0.
    QTest::newRow("one job") << QByteArray("1\n2\n-h") << 0 << QByteArray("exit 0 0\n") << QByteArray();
    QTest::newRow("a count that is no number")
        << QByteArray("dos\n") << 2 << QByteArray() << QByteArray("mp4box -batch: bad argument count: \"dos\"");
    QTest::newRow("a count past the bound")
        << QByteArray("1001\n") << 2 << QByteArray() << QByteArray("mp4box -batch: bad argument count: \"1001\"");
    QTest::newRow("a length past the bound") << QByteArray("1\n9999999\n") << 2 << QByteArray()
                                             << QByteArray("mp4box -batch: bad argument length: \"9999999\"");
    // The first job is complete and gets its answer. The second announces an argument of 10 bytes
    // and delivers 4, so the server stops with code 2 without losing the earlier answer.
    QTest::newRow("input ending inside an argument")
        << QByteArray("1\n2\n-h1\n10\n-spl") << 2 << QByteArray("exit 0 0\n")
        << QByteArray("mp4box -batch: input ended inside an argument");
    // Two arguments are announced and one arrives, so the job is never run and there is no answer,
    // although -h alone would have been valid.
    QTest::newRow("input ending between arguments")
        << QByteArray("2\n2\n-h") << 2 << QByteArray() << QByteArray("mp4box -batch: input ended inside a job");
}

void TestMp4Box::batchEndsOnAMalformedJob()
{
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, answers);
    QFETCH(QByteArray, message);
    QProcess server;
    server.start(tool(), {"-batch"});
    QVERIFY(server.waitForStarted());
    server.write(input);
    // Marks the end of the input once the bytes are written. A server still waiting for more would
    // otherwise never finish.
    server.closeWriteChannel();
    QVERIFY(server.waitForFinished());
    // Comes before the exit code, which means something only after a normal exit.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), exitCode);
    // The greeting comes first in every row, even when no job follows. The comparison is exact, so
    // stray output fails it.
    QCOMPARE(server.readAllStandardOutput(), "mp4box-batch 1\n" + answers);
    QCOMPARE(server.readAllStandardError().trimmed(), message);
}

// Creates a QCoreApplication, which applicationDirPath() and the waits need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestMp4Box)
#include "test_mp4box.moc"

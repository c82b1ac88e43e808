// Cutting proof clips with real recordings whose sound tells the second, through our mp4box tool: the
// worked cases, the content of the clips, every failure message, and awkward names.

#include "ClockRecording.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"

#include "clips/CarpetaDeCorte.h"
#include "clips/OndaraUtils.h"
#include "core/NvkStrings.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every time in these tests is built through AppContext::wallClock, so expected and computed times
// share one time base and can be compared directly.
QDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return AppContext::wallClock(QDate(year, month, day), QTime(hour, minute, second));
}

// One AAC frame of the test recordings (16000 Hz): a join may add up to one.
constexpr double Frame = 1024.0 / 16000.0;

// Every clock mark of a clip is the next second after the one before, the first being `firstSecond`. A
// join point (seconds into the clip) may leave a click, which is not a mark, and shift what follows by
// up to a frame.
void VerifyClockFrom(const QString &clip, int firstSecond, double seconds, const QList<double> &joins = {})
{
    // A failed QVERIFY in here leaves this function only. The failure is recorded, but the calling
    // test goes on with its next line.
    const ClockRecording::Reading reading = ClockRecording::read(clip);
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    // One frame for the clip itself and one more per join: 0.064 s without joins, 0.128 s with
    // one, 0.256 s with three.
    const double slack = (1 + joins.size()) * Frame;
    QVERIFY2(std::abs(reading.decodedSeconds - seconds) <= slack,
             qPrintable(QStringLiteral("%1 s decoded, %2 s asked").arg(reading.decodedSeconds).arg(seconds)));
    QList<ClockRecording::Mark> marks;
    for (const ClockRecording::Mark &mark : reading.marks) {
        // Marks sit at half seconds and joins at whole ones, so 0.2 s drops a click at 50 but
        // keeps the marks at 49.5 and 50.5.
        if (std::none_of(joins.begin(), joins.end(), [&](double at) { return std::abs(mark.at - at) <= 0.2; }))
            marks.append(mark);
    }
    // Guards the loop below, which would pass on a clip without marks. For 111 s at least 110
    // marks are needed; one may be lost at an edge.
    QVERIFY(marks.size() >= int(seconds) - 1);
    for (int i = 0; i < marks.size(); ++i) {
        // The recorded clock starts again after clockSeconds, so the expected second wraps in the
        // same way.
        QCOMPARE(marks.at(i).second, (firstSecond + i) % ClockRecording::clockSeconds);
        // Mark i belongs in the middle of second i of the clip. This catches audio that tells the
        // right seconds but starts too early or too late.
        QVERIFY2(std::abs(marks.at(i).at - (i + 0.5)) <= slack,
                 qPrintable(QStringLiteral("mark %1 at %2 s").arg(i).arg(marks.at(i).at)));
    }
}

// The private folders of cuts still present in the temporary folder.
QStringList CutFolders()
{
    // Looks in the folder set through TMPDIR by initTestCase. Hidden entries are listed too, so a
    // leftover shows whatever its name begins with.
    return QDir(QDir::tempPath())
        .entryList({PrefijoCarpetaDeCorte + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden);
}

// A digest of every file below a folder, to tell that a refused cut left it as it was.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    // Maps each path to a hash, so comparing two snapshots reveals files added, removed or
    // changed. Empty folders and permissions do not show. A link to a file is hashed by what it
    // points to.
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // An unreadable file still gets an entry, so its appearing or vanishing is noticed.
        entries.insert(it.filePath(), file.open(QIODevice::ReadOnly)
                                          ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
                                          : QByteArray("unreadable"));
    }
    return entries;
}

// The day's debug log.
QByteArray DebugLog()
{
    QByteArray all;
    // appDir() ends with a slash, as its other uses here show, so the folder name is simply
    // appended. init gives each test a new application folder, which keeps lines of earlier tests
    // out.
    QDirIterator it(AppContext::appDir() + QStringLiteral("LOGS"), {QStringLiteral("*.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile log(it.next());
        if (log.open(QIODevice::ReadOnly))
            all += log.readAll();
    }
    return all;
}

// One cut on its own, as the review window makes it: the archive indexed and the settings read for it.
bool Cut(const QString &root, QString &destination, int margin, const QDateTime &spot, qint64 spotMs,
         QStringList &errors)
{
    // Index and settings are made anew on each call, so a tool set with UseTool, or a file added
    // to the archive, counts from the next Cut. CutClip may change destination, and the caller
    // sees the new name.
    IndiceGrabaciones archive(root);
    HerramientaDeCorte tool(LeeConfiguracionMP4Box());
    return CutClip(archive, tool, destination, margin, spot, spotMs, errors);
}

// Writes an executable shell script.
bool WriteScript(const QString &path, const QByteArray &body)
{
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return false;
    // Unlike the scripts of the other test, nothing is added after the body: it must end with its
    // own exec of the tool if the tool is to run.
    script.write("#!/bin/sh\n" + body);
    // The script must be closed before it runs, both to write out its text and because Linux does
    // not execute a file open for writing.
    script.close();
    return script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

// initTestCase makes the long recordings once, and the tests read them in place. A test that needs
// another name, a damaged file or a writable archive works on files of its own. init gives every
// test function and data row a new application folder with the real tool set in its INI file.
class TestOndaraUtils : public QObject {
    Q_OBJECT

private:
    // Replaced by init before each test. Assigning the new folder destroys the old one together
    // with its INI file and logs.
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir archive_;  // the recordings, made once
    QString root_;           // archive root with a trailing "/"
    // Kept for the whole run, so clips of earlier tests are still there. A test uses a name of its
    // own, or removes the file first when its absence is to be checked.
    QTemporaryDir out_;
    // Created with the test object, before TMPDIR is changed, so it does not lie inside itself.
    // Temporary folders made later by the tests do lie in it.
    QTemporaryDir tmp_;

    void Make(const QString &relative, int firstSecond, double seconds)
    {
        const QString path = root_ + relative;
        // Creates the month folder too. As this is a helper, a failed check here returns to
        // initTestCase, which goes on with the next recording.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QString error = ClockRecording::make(path, firstSecond, seconds, 16000, 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    static void UseTool(const QString &path)
    {
        // Takes effect with the next Cut, which reads the settings again. A tool object that
        // already exists keeps the configuration it was given.
        IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), path);
    }

    static QString Tool() { return QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box"); }

private Q_SLOTS:
    void initTestCase()
    {
        // Cuts make their private folders in the temporary folder: a folder of this test's own shows
        // that none is left behind.
        QVERIFY(tmp_.isValid());
        // Must come before the first cut: QDir::tempPath() reads the variable when asked, and both
        // the cuts and CutFolders depend on it.
        qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
        TestPrompts::install();
        root_ = archive_.path() + QStringLiteral("/Radio Uno/");
        // Hour recordings whose clocks run on from one file to the next, as the air logger leaves them.
        Make(QStringLiteral("2012 01/Grabex 20120131_140000.m4a"), 0, 3600);
        // Starts at 3600, where the 14:00 recording ends, so a clip across the hour shows unbroken
        // seconds if the join is right.
        Make(QStringLiteral("2012 01/Grabex 20120131_150000.m4a"), 3600, 600);
        // The clock starts from 0 again here and runs on into the 1 February recording, which lies
        // in another month's folder.
        Make(QStringLiteral("2012 01/Grabex 20120131_230000.m4a"), 0, 3600);
        Make(QStringLiteral("2012 02/Grabex 20120201_000000.m4a"), 3600, 600);
        // A short recording, copied where a small file with known content is enough.
        Make(QStringLiteral("2012 01/Grabex 20120131_130000.m4a"), 0, 120);
    }

    void init()
    {
        // The folder comes first, so that UseTool writes into the INI file which this test's cuts
        // will read.
        appDir_ = TestEnvironment::useTemporaryAppDir();
        UseTool(Tool());
    }

    void cutWithinOneRecording()
    {
        QStringList errors;
        // Asked for as .mp3 on purpose: the clip comes back under the .m4a name through the
        // reference, as checked below.
        QString destination = out_.path() + QStringLiteral("/Radio Uno_20120131_142530.mp3");
        // 30400 ms count as 31 s. With the margin of 40 s the clip runs from 14:24:50, which is 24
        // * 60 + 50 = 1490 s into the recording, to 14:26:41, which is 1601: 111 s in all.
        QVERIFY(Cut(root_, destination, 40, At(2012, 1, 31, 14, 25, 30), 30400, errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(destination, out_.path() + QStringLiteral("/Radio Uno_20120131_142530.m4a"));
        // 1490:1601 of the 14:00 recording.
        VerifyClockFrom(destination, 1490, 111);
        QCOMPARE(CutFolders(), QStringList());
    }

    void cutAcrossTheHour()
    {
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/cruce.m4a");
        // 14:59:50 less 40 s is 14:59:10, or 3550 s after 14:00. The end is 14:59:50 + 20 + 40 =
        // 15:00:50, or 3650. The first recording gives 50 s, so the join lies at 50.
        QVERIFY(Cut(root_, destination, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors));
        QCOMPARE(errors, QStringList());
        // 3550:3650 of the 14:00 and 15:00 recordings joined; the joined file is gone.
        VerifyClockFrom(destination, 3550, 100, {50});
        QCOMPARE(CutFolders(), QStringList());
    }

    void cutAcrossTheMonth()
    {
        // ClipStart 31 January 23:59:30 is looked up in January's folder.
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/mes.m4a");
        // From 23:59:30, 3570 s into the 23:00 recording, to 00:00:10 + 5 + 40 = 00:00:55: 85 s,
        // of which the first 30 belong to January.
        QVERIFY(Cut(root_, destination, 40, At(2012, 2, 1, 0, 0, 10), 5000, errors));
        QCOMPARE(errors, QStringList());
        VerifyClockFrom(destination, 3570, 85, {30});
    }

    void intervalRules()
    {
        QStringList errors;
        // BuscaGrabacionesDelClip fills this with times and files, and CalculaDesplazamientos then
        // works out the offsets from them, so the calls must come in that order. The same object
        // serves both cases, which shows that the second lookup replaces the first one's values.
        IntervaloClip intervalo;
        IndiceGrabaciones archive(root_);
        // 30.2 s counts as 31 s.
        QVERIFY(BuscaGrabacionesDelClip(archive, At(2012, 1, 31, 14, 25, 30), 30200, 40, errors, intervalo));
        QCOMPARE(intervalo.ClipStart, At(2012, 1, 31, 14, 24, 50));
        QCOMPARE(intervalo.ClipEnd, At(2012, 1, 31, 14, 26, 41));
        QVERIFY(CalculaDesplazamientos(archive, intervalo, errors));
        QCOMPARE(intervalo.StartOffset, 1490);
        QCOMPARE(intervalo.EndOffset, 1601);

        QVERIFY(BuscaGrabacionesDelClip(archive, At(2012, 1, 31, 14, 59, 50), 20000, 40, errors, intervalo));
        QVERIFY(CalculaDesplazamientos(archive, intervalo, errors));
        QCOMPARE(intervalo.StartOffset, 3550);
        // Counted from the start of the first recording, across the hour: 3600 + 50.
        QCOMPARE(intervalo.EndOffset, 3650);
        // The same end counted within the last recording, 15:00:50 being 50 s after 15:00.
        QCOMPARE(intervalo.EndFileOffset, 50);
        QCOMPARE(errors, QStringList());
    }

    void startOffsetEqualToTheLengthPasses()
    {
        // A WAV file holds exactly 60 s, so the offset can equal the length to the millisecond.
        const QString wav = out_.path() + QStringLiteral("/sesenta.wav");
        // Needs ffmpeg on the search path. It writes a minute of silence, 8000 samples a second,
        // with no AAC frames that could lengthen it.
        QCOMPARE(ClockRecording::run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                                "anullsrc=r=8000:cl=mono", "-t", "60", wav})
                     .exitCode,
                 0);
        // Filled by hand instead of by the lookup, so the WAV file can stand as a recording that
        // begins at 10:00:00.
        IntervaloClip intervalo;
        intervalo.StartFile = intervalo.EndFile = wav;
        intervalo.S1 = intervalo.S2 = At(2012, 1, 31, 10, 0, 0);
        // 10:01:00 is an offset of 60 in a file of 60 s, the last value that is accepted.
        intervalo.ClipStart = At(2012, 1, 31, 10, 1, 0);
        intervalo.ClipEnd = At(2012, 1, 31, 10, 1, 0);
        QStringList errors;
        IndiceGrabaciones archive(out_.path());
        QVERIFY(CalculaDesplazamientos(archive, intervalo, errors));
        // One second more gives an offset of 61, past the 60 s there are. The message repeats both
        // numbers.
        intervalo.ClipStart = intervalo.ClipEnd = At(2012, 1, 31, 10, 1, 1);
        QVERIFY(!CalculaDesplazamientos(archive, intervalo, errors));
        // FormateaMensaje gives messages their final form in the error list, so the tests pass
        // their expected texts through it as well.
        QCOMPARE(
            errors,
            QStringList{FormateaMensaje(QStringLiteral("El archivo de grabex:\r\n  ") + wav
                                        + QStringLiteral("\r\n  No tiene la duracion necesaria para el INICIO "
                                                         "del fidelo (dura 60 y debe durar mas de 61 segundos)"))});
    }

    void failureMessages_data()
    {
        // The word must match one of the comparisons in failureMessages exactly. One that matches
        // none leaves the ordinary setup in place and the row then tests something else. A "|" in
        // the expected text separates two messages.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");  // before formatting; {root}, {dest}, {tool} are filled in
        QTest::newRow("duration 0") << "duration0"
                                    << "La duracion del audio es inválida";
        QTest::newRow("missing tool") << "missingTool"
                                      << "No se encuentra el archivo {tool}.";
        QTest::newRow("empty root") << "emptyRoot"
                                    << "No se se ha especificado la ruta de los archivos de grabex.";
        QTest::newRow("missing root") << "missingRoot"
                                      << "No se encuentra la ruta de los archivos de grabex ({root}).";
        QTest::newRow("missing month") << "missingMonth"
                                       << "No se encuentra la ruta de los archivos de grabex ({root}/2012 01).";
        QTest::newRow("no recordings") << "emptyMonth"
                                       << "No se encontró ningún archivo .m4a en la ruta:\r\n  {root}/2012 01";
        // Start and end are looked up separately and both failures are reported. The times in
        // brackets are the clip's, margin included: 14:24:50 and 14:26:41.
        QTest::newRow("names not dates") << "namesNotDates"
                                         << "No se encuentra el archivo .m4a de grabex en que comienza el spot del:\r\n"
                                            "  31/01/2012 14:25:30 (31/01/2012 14:24:50)|"
                                            "No se encuentra el archivo .m4a de grabex en que termina el spot del:\r\n"
                                            "  31/01/2012 14:25:30 (31/01/2012 14:26:41)";
        // The start at 1490 still fits in 1500 s, the end at 1601 does not, so the complaint
        // concerns the end alone.
        QTest::newRow("too short for the end")
            << "tooShort"
            << "El archivo de grabex:\r\n  {root}/2012 01/r 20120131_140000.m4a\r\n"
               "  No tiene la duracion necesaria para el FIN del fidelo (dura 1500 y debe "
               "durar mas de 1601 segundos)";
        QTest::newRow("corrupt recording")
            << "corrupt"
            << "Ocurrió el siguiente error al obtener la duración del archivo de grabex:\r\n"
               "  {root}/2012 01/r 20120131_140000.m4a\r\n  Ocurrió un error al abrir el archivo "
               "\"{root}/2012 01/r 20120131_140000.m4a\" (BASS_ERROR_FILEFORM)";
        // /bin/false prints nothing and exits with 1. Without a reason from the tool, the message
        // falls back on the exit code.
        QTest::newRow("failing tool")
            << "failingTool"
            << "Ocurrió un error al generar el archivo: {dest}\r\n  El programa terminó con el código 1.";
        // The tool's own reason, with the path as typed.
        QTest::newRow("unwritable destination")
            << "badDestination"
            << "Ocurrió un error al generar el archivo: {dest}\r\n  mp4box: cannot create a file in the folder "
               "'{destFolder}' to write '{dest}': No such file or directory";
    }

    void failureMessages()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        // No trailing slash here, unlike root_, so the messages are checked with the path as it
        // would be typed.
        QString root = scratch.path() + QStringLiteral("/archivo");
        QString destination = out_.path() + QStringLiteral("/fallido.m4a");
        // Left over from an earlier row, it would spoil the check that a failed cut leaves no
        // clip.
        QFile::remove(destination);
        qint64 duration = 30400;
        QString tool = Tool();
        const QString month = root + QStringLiteral("/2012 01/");
        // In the two excepted rows the missing folder, or the missing path, is what is being
        // tested.
        if (setup != QLatin1String("missingRoot") && setup != QLatin1String("emptyRoot"))
            QDir().mkpath(root);
        if (setup == QLatin1String("duration0"))
            duration = 0;
        if (setup == QLatin1String("missingTool"))
            tool = scratch.path() + QStringLiteral("/no/mp4box");
        if (setup == QLatin1String("failingTool"))
            tool = QStringLiteral("/bin/false");
        if (setup == QLatin1String("emptyRoot"))
            root.clear();
        if (setup == QLatin1String("emptyMonth"))
            QDir().mkpath(month);
        if (setup == QLatin1String("namesNotDates")) {
            QDir().mkpath(month);
            // The temporary object creates an empty file and closes it at once. The name holds no
            // date, so the lookup finds an .m4a file but no recording time.
            QFile(month + QStringLiteral("grabacion.m4a")).open(QIODevice::WriteOnly);
        }
        if (setup == QLatin1String("tooShort")) {
            QDir().mkpath(month);
            QVERIFY(ClockRecording::make(month + QStringLiteral("r 20120131_140000.m4a"), 0, 1500, 16000, 1).isEmpty());
        }
        if (setup == QLatin1String("corrupt")) {
            QDir().mkpath(month);
            QFile f(month + QStringLiteral("r 20120131_140000.m4a"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 16 bytes repeated 100 times: a file of some size whose name is a valid recording
            // name, but whose content is no audio format.
            f.write(QByteArray("not audio at all").repeated(100));
        }
        // The tool must get as far as running, so a real recording is needed. The first copy fails
        // while the month folder does not exist, since QFile::copy makes no folders; the second
        // branch makes it and copies again.
        if (setup == QLatin1String("failingTool") || setup == QLatin1String("badDestination"))
            QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_140000.m4a"),
                                month + QStringLiteral("r 20120131_140000.m4a"))
                    || (QDir().mkpath(month)
                        && QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_140000.m4a"),
                                       month + QStringLiteral("r 20120131_140000.m4a"))));
        if (setup == QLatin1String("badDestination"))
            destination = scratch.path() + QStringLiteral("/No Such Folder/Fallido.m4a");
        // Set after all the choices above, so that it replaces the tool written by init.
        UseTool(tool);

        QStringList errors;
        QVERIFY(!Cut(root, destination, 40, At(2012, 1, 31, 14, 25, 30), duration, errors));
        // Filled in after the cut, with the destination as Cut left it. "{dest}" does not match
        // inside "{destFolder}", because the closing brace is part of the searched text.
        expected.replace(QStringLiteral("{root}"), root)
            .replace(QStringLiteral("{dest}"), destination)
            .replace(QStringLiteral("{destFolder}"), QFileInfo(destination).path())
            .replace(QStringLiteral("{tool}"), tool);
        QStringList formatted;
        // Each message is formatted on its own, since the error list holds one entry per message.
        for (const QString &message : expected.split(QLatin1Char('|')))
            formatted << FormateaMensaje(message);
        QCOMPARE(errors, formatted);
        QVERIFY(!QFile::exists(destination));
        // Only rows that quote the tool's own words contain this text. For them the same words
        // must also be in the log.
        const qsizetype said = expected.indexOf(QStringLiteral("mp4box: "));
        if (said >= 0)
            QVERIFY(DebugLog().contains(expected.mid(said).toUtf8()));
    }

    void iniKeysWrittenWithTheirDefaults()
    {
        // init has just written EXEPATH into this file. Removing it gives the state of a first
        // start, with no setting stored.
        QFile::remove(AppContext::iniPath());
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/x.m4a");
        // The result is left unchecked because this cut fails for want of a tool. What counts is
        // that reading the settings has written the defaults, and the errors are compared at the
        // end.
        Cut(root_, destination, 40, At(2012, 1, 31, 14, 25, 30), 30000, errors);
        IniFile ini(AppContext::iniPath());
        // The stored text keeps its %...% places unfilled. Paths are put in per job, so nothing of
        // this cut may show up here.
        QCOMPARE(ini.readString(QStringLiteral("MP4BOX"), QStringLiteral("CATPARAMS")),
                 QStringLiteral("-cat \"%ARCHIVO_FIN%\" \"%ARCHIVO_INICIO%\" -out \"%ARCHIVO_DESTINO%\""));
        QCOMPARE(
            ini.readString(QStringLiteral("MP4BOX"), QStringLiteral("SPLITPARAMS")),
            QStringLiteral("-splitx %TIEMPOS% \"%ARCHIVO_ORIGEN%\" -out \"%ARCHIVO_DESTINO%\" -tmp \"%RUTA_TEMP%\""));
        // The tool's place is not written: the INI file stays valid wherever the program is moved.
        QVERIFY(!ini.valueExists(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH")));
        // The default tool is not beside this test's application folder: only that is reported.
        QCOMPARE(errors, QStringList{FormateaMensaje(QStringLiteral("No se encuentra el archivo ")
                                                     + AppContext::appDir() + QStringLiteral("mp4box."))});
    }

    void storedToolThatIsGoneGivesWayToTheOneBesideTheProgram()
    {
        // An INI file copied from a folder that has moved: its tool is gone, the program's own is there.
        const QString gone = out_.filePath(QStringLiteral("carpeta movida/mp4box"));
        UseTool(gone);
        // The new application folder has no tool of its own, so the real one is linked in under
        // the default name.
        QVERIFY(QFile::link(Tool(), AppContext::toolDir() + QStringLiteral("mp4box")));
        QStringList errors;
        QString destination = out_.filePath(QStringLiteral("movida.m4a"));
        QVERIFY2(Cut(root_, destination, 40, At(2012, 1, 31, 14, 25, 30), 30400, errors), qPrintable(errors.join(' ')));
        VerifyClockFrom(destination, 1490, 111);
        // The clip succeeds without an error entry, so the log is the place that tells which
        // stored path was passed over.
        QVERIFY(DebugLog().contains(("no existe " + gone + " (EXEPATH); se usa ").toUtf8()));
        // The tool beside the program stands in for this cut alone; the stored setting is left as
        // the user had it.
        QCOMPARE(IniFile(AppContext::iniPath()).readString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH")), gone);
    }

    void joinThatWritesNothingIsReported()
    {
        // With -h the tool prints its usage and writes no file, so the failure has to be noticed
        // by the missing result. The cut below crosses the hour, since a clip from a single
        // recording would need no join.
        IniFile(AppContext::iniPath())
            .writeString(QStringLiteral("MP4BOX"), QStringLiteral("CATPARAMS"), QStringLiteral("-h"));
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/viejo.m4a");
        QFile::remove(destination);
        QVERIFY(!Cut(root_, destination, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors));
        QCOMPARE(errors.size(), 1);
        // The private folder's name ends in characters that differ per cut, so the message is
        // checked in pieces: the text up to the prefix, the file's name, and the reason.
        const QString prefix =
            FormateaMensaje(QStringLiteral("Hubo un error al crear el archivo temporal para unir dos "
                                           "audios:\r\n  ")
                            + QDir::tempPath() + QLatin1Char('/') + PrefijoCarpetaDeCorte);
        // One character is dropped because formatting a text that breaks off here may end it
        // differently from the full message.
        QVERIFY2(errors.constFirst().startsWith(prefix.chopped(1)), qPrintable(errors.constFirst()));
        QVERIFY2(errors.constFirst().contains(QStringLiteral("/ArchivoTemp.mp4"))
                     && errors.constFirst().endsWith(QStringLiteral("\r\n  El programa no escribió el archivo.")),
                 qPrintable(errors.constFirst()));
        QVERIFY(!QFile::exists(destination));
        QCOMPARE(CutFolders(), QStringList());
    }

    void foreignTempFoldersAreNeverUsed_data()
    {
        QTest::addColumn<QString>("planted");  // what another user left in the temporary folder
        QTest::newRow("the old shared folder with another recording as the join") << "join";
        QTest::newRow("the old shared folder with a link as the join") << "link";
        QTest::newRow("the old shared folder open to everyone, empty") << "empty";
    }

    void foreignTempFoldersAreNeverUsed()
    {
        QFETCH(QString, planted);
        // Another local user (uid 4242) made the folder that every join used to share, before us.
        const QString shared = QDir::tempPath() + QStringLiteral("/NORVIK");
        QVERIFY(QDir().mkpath(shared));
        // A failed check returns from the test at once, and the guard still removes the planted
        // folder, so the next row can plant its own.
        const auto cleanup = qScopeGuard([&] { QDir(shared).removeRecursively(); });
        const QString join = shared + QStringLiteral("/ArchivoTemp.mp4");
        // Lies outside the shared folder, so a write through the planted link would show here.
        QTemporaryDir victimFolder;
        const QString victim = victimFolder.filePath(QStringLiteral("victim.m4a"));
        QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_130000.m4a"), victim));
        if (planted == QLatin1String("join"))
            QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_230000.m4a"), join));
        if (planted == QLatin1String("link"))
            QVERIFY(QFile::link(victim, join));
        for (const QString &path : {shared, join}) {
            // exists() follows links, while isSymLink() also finds a link whose target is gone.
            // lchown changes the link itself and leaves the victim's owner alone. Giving files to
            // another user takes root's privileges, so without them the test fails here.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                QCOMPARE(::lchown(QFile::encodeName(path).constData(), 4242, 4242), 0);
        }
        // Set explicitly, because the mode that mkpath gives depends on the process's umask.
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
        // Taken after all planting is done, so that a later difference can come only from the
        // cuts.
        const QMap<QString, QByteArray> before = Snapshot(shared);
        const QMap<QString, QByteArray> victimBefore = Snapshot(victimFolder.path());

        // The tool runs through a script that notes the folder it got for scratch files: its owner and mode.
        // The script refuses the batch mode, so that every job comes to it on a command line of its own.
        const QString notes = out_.filePath(QStringLiteral("tmp-folders.txt"));
        // out_ lasts through all rows and the script appends, so lines of the row before would be
        // counted too.
        QFile::remove(notes);
        const QString wrapper = out_.filePath(QStringLiteral("mp4box-noting"));
        // The loop remembers the previous argument, and when that was -tmp, stat notes the owner's
        // number, the mode and the path, as in "0 700 /tmp/...". It has to look while the job
        // runs, since the folder is gone after the cut.
        QVERIFY(WriteScript(
            wrapper, "[ \"$1\" = -batch ] && exit 2\nfor a; do [ \"$prev\" = -tmp ] && stat -c '%u %a %n' \"$a\" >> '"
                         + QFile::encodeName(notes) + "'; prev=$a; done\nexec '" + QFile::encodeName(Tool())
                         + "' \"$@\"\n"));
        UseTool(wrapper);

        QStringList errors;
        QString first = out_.filePath(QStringLiteral("ajeno1.m4a"));
        QString second = out_.filePath(QStringLiteral("ajeno2.m4a"));
        QVERIFY2(Cut(root_, first, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors), qPrintable(errors.join(' ')));
        // The same clip again under another name. Two equal cuts would meet in one folder if its
        // name came from the spot or the time of the clip.
        QVERIFY2(Cut(root_, second, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors), qPrintable(errors.join(' ')));
        VerifyClockFrom(first, 3550, 100, {50});
        VerifyClockFrom(second, 3550, 100, {50});
        QCOMPARE(Snapshot(shared), before);
        QCOMPARE(Snapshot(victimFolder.path()), victimBefore);
        QCOMPARE(CutFolders(), QStringList());

        QFile noted(notes);
        QVERIFY(noted.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = noted.readAll().trimmed().split('\n');
        // The default join parameters carry no -tmp, so each cut notes one line, from its split.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0] != lines[1]);  // a folder of each cut's own
        for (const QByteArray &line : lines) {
            // The folder must belong to the user running the test, be closed to others with mode
            // 700, and lie in the temporary folder under the prefix of cuts.
            QVERIFY2(line.startsWith(QByteArray::number(::geteuid()) + " 700 " + QFile::encodeName(QDir::tempPath())
                                     + '/' + PrefijoCarpetaDeCorte.toUtf8()),
                     line.constData());
        }
    }

    void twoProgramsJoinAtOnce()
    {
        // Two programs, each with its own archive whose clocks differ by 20 s, join two recordings at the
        // same time, several clips each: every clip holds its own archive's audio.
        QTemporaryDir archives;
        // Several clips per program make it likely that the joins of both really overlap in time.
        constexpr int clips = 6;
        const struct {
            QString root;
            QString folder;
            // The second a recording tells at 14:00:00. With 0 and 20, a clip that took the other
            // program's joined file would be 20 s off and fail the clock check.
            int clockAt1400;
        } programs[] = {{archives.filePath(QStringLiteral("Radio Uno")), archives.filePath(QStringLiteral("uno")), 0},
                        {archives.filePath(QStringLiteral("Radio Dos")), archives.filePath(QStringLiteral("dos")), 20}};
        for (const auto &program : programs) {
            QVERIFY(QDir().mkpath(program.root + QStringLiteral("/2012 01")) && QDir().mkpath(program.folder));
            // Gives r 20120131_140000 and r 20120131_140200, each 120 s long, so the second begins
            // exactly where the first ends.
            for (int minute : {0, 2}) {
                const QString made = ClockRecording::make(
                    program.root
                        + QStringLiteral("/2012 01/r 20120131_140%1%2.m4a").arg(minute).arg(QStringLiteral("00")),
                    program.clockAt1400 + minute * 60, 120, 16000, 1);
                QVERIFY2(made.isEmpty(), qPrintable(made));
            }
        }
        // QProcess cannot be copied, so the list holds shared pointers.
        QList<std::shared_ptr<QProcess>> running;
        for (const auto &program : programs) {
            auto process = std::make_shared<QProcess>();
            // Whatever the helper program says about a failed cut appears in this test's own
            // output.
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // The helper must lie beside the test executable. It gets the tool, the archive, the
            // folder for the clips, the spot's time, its length in milliseconds, the margin and
            // the number of clips.
            process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/cortar_fidelos"),
                           {Tool(), program.root, program.folder, QStringLiteral("2012-01-31T14:01:50"),
                            QStringLiteral("20000"), QStringLiteral("40"), QString::number(clips)});
            running.append(process);
        }
        // Waiting begins after both have started; waiting inside the loop above would run them one
        // after the other. The limit is ten minutes for each.
        for (const auto &process : running) {
            QVERIFY(process->waitForFinished(600000));
            QCOMPARE(process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(process->exitCode(), 0);
        }
        // 14:01:10 to 14:02:50, joined at 14:02:00.
        for (const auto &program : programs) {
            // The helper numbers its clips from 0. The spot at 14:01:50 less 40 s is 14:01:10, so
            // the first second told is 70 past the program's own start.
            for (int i = 0; i < clips; ++i)
                VerifyClockFrom(program.folder + QStringLiteral("/%1.m4a").arg(i), program.clockAt1400 + 70, 100, {50});
        }
    }

    void spans_data()
    {
        // Recordings "HHMMSS:first clock second:seconds" of 31 January 2012, a spot (time, length) with its
        // margin, and either the clip (its first clock second, length, join points) or the error.
        QTest::addColumn<QStringList>("recordings");
        QTest::addColumn<QTime>("spot");
        QTest::addColumn<int>("spotSeconds");
        QTest::addColumn<int>("margin");
        QTest::addColumn<int>("firstSecond");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QList<double>>("joins");
        QTest::addColumn<QString>("error");  // {m} is the month folder

        // The logger restarted twice: the clip needs all three recordings, in order.
        QTest::newRow("three recordings")
            << QStringList{"140000:0:600", "141000:600:60", "141100:660:600"} << QTime(14, 10, 0) << 60 << 30 << 570
            << 120 << QList<double>{30, 90} << QString();
        // 14:10:00 less 20 s is 14:09:40, or 580. The end is 14:10:00 + 120 + 20 = 14:12:20, which
        // makes 160 s. The recordings change at 14:10, 14:11 and 14:12, so the joins lie at 20, 80
        // and 140.
        QTest::newRow("four recordings") << QStringList{"140000:0:600", "141000:600:60", "141100:660:60",
                                                        "141200:720:300"}
                                         << QTime(14, 10, 0) << 120 << 20 << 580 << 160 << QList<double>{20, 80, 140}
                                         << QString();
        // The first recording covers 600 s and the next begins at 660. Start and end of the clip
        // are both recorded, yet the missing minute between them must refuse it.
        QTest::newRow("the middle recording missing")
            << QStringList{"140000:0:600", "141100:660:600"} << QTime(14, 10, 0) << 60 << 30 << 0 << 0
            << QList<double>{}
            << "El archivo de grabex:\r\n  {m}/g 20120131_140000.m4a\r\n  No llega al inicio del archivo siguiente "
               "(dura "
               "600 y el siguiente comienza a los 660 segundos):\r\n  {m}/g 20120131_141100.m4a";
        // The start, at 480, lies within the 500 s there are. The gap from 500 to 600 would fall
        // in the middle of the clip.
        QTest::newRow("a recording shorter than its name claims")
            << QStringList{"140000:0:500", "141000:600:300"} << QTime(14, 8, 0) << 150 << 0 << 0 << 0 << QList<double>{}
            << "El archivo de grabex:\r\n  {m}/g 20120131_140000.m4a\r\n  No llega al inicio del archivo siguiente "
               "(dura "
               "500 y el siguiente comienza a los 600 segundos):\r\n  {m}/g 20120131_141000.m4a";
        // Both recordings hold the seconds from 600 to 620, so joining them whole would repeat 20
        // s.
        QTest::newRow("recordings that overlap")
            << QStringList{"140000:0:620", "141000:600:300"} << QTime(14, 9, 50) << 20 << 0 << 0 << 0 << QList<double>{}
            << "El archivo de grabex:\r\n  {m}/g 20120131_140000.m4a\r\n  Se encima con el archivo siguiente (dura 620 "
               "y el siguiente comienza a los 600 segundos):\r\n  {m}/g 20120131_141000.m4a";
    }

    void spans()
    {
        QFETCH(QStringList, recordings);
        QFETCH(QTime, spot);
        QFETCH(int, spotSeconds);
        QFETCH(int, margin);
        QFETCH(int, firstSecond);
        QFETCH(int, seconds);
        QFETCH(QList<double>, joins);
        QFETCH(QString, error);
        QTemporaryDir archive;
        const QString month = archive.path() + QStringLiteral("/2012 01");
        QVERIFY(QDir().mkpath(month));
        // The three parts are the time in the file's name, the clock's first second and the
        // length. Keeping them apart lets a row describe a file that does not last as long as its
        // name suggests.
        for (const QString &recording : recordings) {
            const QStringList part = recording.split(QLatin1Char(':'));
            const QString made =
                ClockRecording::make(month + QStringLiteral("/g 20120131_") + part[0] + QStringLiteral(".m4a"),
                                     part[1].toInt(), part[2].toDouble(), 16000, 1);
            QVERIFY2(made.isEmpty(), qPrintable(made));
        }
        QStringList errors;
        QString destination = out_.filePath(QStringLiteral("tramo.m4a"));
        // All rows write the same name, so a clip of the row before must not pass for this one's.
        QFile::remove(destination);
        const bool done = Cut(archive.path(), destination, margin, AppContext::wallClock(QDate(2012, 1, 31), spot),
                              qint64(spotSeconds) * 1000, errors);
        // Checked before the two outcomes part, so a refused clip must clean up after itself as
        // well.
        QCOMPARE(CutFolders(), QStringList());
        if (!error.isEmpty()) {
            QVERIFY(!done);
            QCOMPARE(errors, QStringList{FormateaMensaje(error.replace(QStringLiteral("{m}"), month))});
            QVERIFY(!QFile::exists(destination));
            // A refused clip has no sound to check; the row's clock values are then zeros that
            // mean nothing.
            return;
        }
        QVERIFY2(done, qPrintable(errors.join(QLatin1Char(' '))));
        VerifyClockFrom(destination, firstSecond, seconds, joins);
    }

    void destinations_data()
    {
        QTest::addColumn<QString>("folder");      // the clip's folder: {a} is the archive, {o} outside it
        QTest::addColumn<QString>("refusedFor");  // the month folder named in the refusal; empty when allowed
        // Where folder and refusal differ, the message names the clip's folder as typed but the
        // month folder as it really is, with links resolved.
        QTest::newRow("a month folder") << "{a}/2012 01"
                                        << "{a}/2012 01";
        QTest::newRow("inside a month folder") << "{a}/2012 01/fidelos"
                                               << "{a}/2012 01";
        QTest::newRow("a month folder of another month") << "{a}/2013 05"
                                                         << "{a}/2013 05";
        QTest::newRow("a link into a month folder") << "{o}/enlace"
                                                    << "{a}/2012 01";
        QTest::newRow("a month folder through a link to the archive") << "{o}/archivo/2012 01"
                                                                      << "{a}/2012 01";
        QTest::newRow("the archive root") << "{a}"
                                          << "";
        QTest::newRow("a folder of the archive the lookup never searches") << "{a}/fidelos"
                                                                           << "";
        // There is no month 13, so the name only resembles a month folder and clips may go there.
        QTest::newRow("a name like a month that is none") << "{a}/2012 13"
                                                          << "";
        QTest::newRow("outside the archive") << "{o}"
                                             << "";
    }

    void destinations()
    {
        QFETCH(QString, folder);
        QFETCH(QString, refusedFor);
        QTemporaryDir archive, outside;
        const QString recording = archive.filePath(QStringLiteral("2012 01/Radio_20120131_140000.m4a"));
        // Makes the parents as well, so "2012 01" exists for the recording copied into it next.
        for (const char *made : {"2012 01/fidelos", "2013 05", "fidelos", "2012 13"})
            QVERIFY(QDir(archive.path()).mkpath(QString::fromLatin1(made)));
        // A copy under another name: its clock starts at 3600, though the name says 14:00.
        QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_150000.m4a"), recording));
        QVERIFY(QFile::link(archive.filePath(QStringLiteral("2012 01")), outside.filePath(QStringLiteral("enlace"))));
        QVERIFY(QFile::link(archive.path(), outside.filePath(QStringLiteral("archivo"))));
        // Takes its text by value because replace() changes the string in place, and refusedFor is
        // still needed with its marks.
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("{a}"), archive.path()).replace(QStringLiteral("{o}"), outside.path());
        };
        folder = fill(folder);
        // Taken after the folders, the recording and the links are in place, so a refused cut must
        // leave exactly this.
        const QMap<QString, QByteArray> before = Snapshot(archive.path());

        // A clip named as the batch names it, so that it would pass for a recording of 14:05:00.
        QStringList errors;
        QString destination = folder + QStringLiteral("/Radio_20120131_140500.m4a");
        const bool done = Cut(archive.path(), destination, 0, At(2012, 1, 31, 14, 5, 0), 10000, errors);
        if (refusedFor.isEmpty()) {
            QVERIFY2(done, qPrintable(errors.join(QLatin1Char(' '))));
            // 14:05:00 is 300 s into the file, whose clock starts at 3600, so the clip begins at
            // 3900. With no margin it lasts the spot's 10 s.
            VerifyClockFrom(destination, 3600 + 300, 10);
            return;
        }
        QVERIFY(!done);
        QCOMPARE(errors, QStringList{FormateaMensaje(
                             QStringLiteral("No se pueden guardar los fidelos en la carpeta:\r\n  ") + folder
                             + QStringLiteral("\r\n  Está dentro de las grabaciones de grabex (") + fill(refusedFor)
                             + QStringLiteral("): los fidelos se tomarían por grabaciones."))});
        // The refusal has to come before anything is written, so not even a partial file may be
        // found in the archive.
        QCOMPARE(Snapshot(archive.path()), before);
    }

    void destinationEqualToTheSource()
    {
        // The clip's name is the recording's own: refused, and the recording keeps every byte.
        QTemporaryDir archive;
        const QString recording = archive.filePath(QStringLiteral("2012 01/Radio_20120131_140000.m4a"));
        QVERIFY(QDir().mkpath(QFileInfo(recording).path()));
        // The copy lasts 600 s, so a clip at 14:05 would be possible. The refusal can come only
        // from the destination.
        QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_150000.m4a"), recording));
        const QMap<QString, QByteArray> before = Snapshot(archive.path());
        QStringList errors;
        QString destination = recording;
        QVERIFY(!Cut(archive.path(), destination, 0, At(2012, 1, 31, 14, 5, 0), 10000, errors));
        QCOMPARE(errors.size(), 1);
        // The opening is enough here; the full text is compared in destinations(). The leading "-
        // " is what FormateaMensaje puts before a message.
        QVERIFY(errors.constFirst().startsWith(QStringLiteral("- No se pueden guardar los fidelos en la carpeta:")));
        QCOMPARE(Snapshot(archive.path()), before);
    }

    void killedToolLeavesNoClipAndItsLeftoverGoes()
    {
        // The tool dies by a signal while writing (a file-size limit it runs into): no clip, the reason in
        // the error line, and its partial file, left behind, is removed by the next cut into that folder.
        QTemporaryDir folder;
        const QString limited = out_.filePath(QStringLiteral("mp4box-limited"));
        // The limit is 8 blocks, which a clip of 111 s exceeds, and it stays in force through
        // exec. SIGXFSZ then ends the tool in the middle of writing, before it can remove its
        // partial file.
        QVERIFY(WriteScript(limited, "ulimit -f 8\nexec '" + QFile::encodeName(Tool()) + "' \"$@\"\n"));
        UseTool(limited);
        QStringList errors;
        QString destination = folder.filePath(QStringLiteral("Corte Interrumpido.m4a"));
        QVERIFY(!Cut(root_, destination, 40, At(2012, 1, 31, 14, 25, 30), 30400, errors));
        QCOMPARE(errors,
                 QStringList{FormateaMensaje(QStringLiteral("Ocurrió un error al generar el archivo: ") + destination
                                             + QStringLiteral("\r\n  El programa se interrumpió antes de terminar."))});
        QVERIFY(!QFile::exists(destination));
        // The partial file is hidden and lies in the clip's own folder, so it has to be asked for
        // with QDir::Hidden.
        const QStringList leftovers =
            QDir(folder.path()).entryList({QStringLiteral(".mp4box-*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(leftovers.size(), 1);
        QVERIFY(DebugLog().contains("interrumpido"));

        UseTool(Tool());
        // Needed because an entry left from the first cut would make the second one return false
        // even if it succeeded.
        errors.clear();
        QString next = folder.filePath(QStringLiteral("Siguiente.m4a"));
        QVERIFY2(Cut(root_, next, 40, At(2012, 1, 31, 14, 25, 30), 30400, errors), qPrintable(errors.join(' ')));
        // The whole folder is compared, hidden files included: the new clip is there and the
        // leftover is gone.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Siguiente.m4a")});
        QCOMPARE(CutFolders(), QStringList());
    }

    void earlierEntriesMakeAGoodCutFalse()
    {
        // A list that already holds an entry makes CutClip return false although the clip is
        // written and no entry is added. A caller that reuses its list over several cuts cannot
        // judge each one by the result unless it clears the list.
        QStringList errors{QStringLiteral("- Un error anterior.")};
        QString destination = out_.path() + QStringLiteral("/bueno.m4a");
        QVERIFY(!Cut(root_, destination, 0, At(2012, 1, 31, 14, 10, 0), 10000, errors));
        QVERIFY(QFile::exists(destination));
        QCOMPARE(errors.size(), 1);
    }

    void awkwardNamesNeverBecomeArguments()
    {
        QTemporaryDir scratch;
        // The name begins with a dash and holds both kinds of quotes, an accent, spaces and a
        // shell command. Since the parameter templates put paths between double quotes, a path
        // filled in before the template is split into arguments would break apart at its own
        // quotes.
        const QString root = scratch.path() + QStringLiteral("/-Grabex 'Ñandú' \"uno\" $(touch x)/");
        QVERIFY(QDir().mkpath(root + QStringLiteral("2012 01")));
        QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_140000.m4a"),
                            root + QStringLiteral("2012 01/-r 'a' \"b\" 20120131_140000.m4a")));
        QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_150000.m4a"),
                            root + QStringLiteral("2012 01/-r 'a' \"b\" 20120131_150000.m4a")));
        const QString folder = scratch.path() + QStringLiteral("/-salida 'é' \"q\"");
        QVERIFY(QDir().mkpath(folder));
        QString destination = folder + QStringLiteral("/-Estación 'Norte' \"x\"_20120131_145950.m4a");
        QStringList errors;
        // The clip crosses the hour, so the awkward paths go through the join as well as the
        // split.
        QVERIFY(Cut(root, destination, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors));
        QCOMPARE(errors, QStringList());
        VerifyClockFrom(destination, 3550, 100, {50});
        // If a shell had ever read the path, touch would have left a file "x" in the working
        // folder.
        QVERIFY(!QFile::exists(QStringLiteral("x")));
    }
};

QTEST_MAIN(TestOndaraUtils)
#include "test_OndaraUtils.moc"

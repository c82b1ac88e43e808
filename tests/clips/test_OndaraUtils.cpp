// Finding recordings and cutting proof clips with real recordings whose sound tells the second, through our
// mp4box tool: the worked cases, the content of the clips, every failure message, and awkward names.

#include "ClockRecording.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"

#include "clips/OndaraUtils.h"
#include "core/NvkStrings.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QtTest>

namespace {

QDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return AppContext::wallClock(QDate(year, month, day), QTime(hour, minute, second));
}

// One AAC frame of the test recordings (16000 Hz): a join may add up to one.
constexpr double Frame = 1024.0 / 16000.0;

// Every clock mark of a clip is the next second after the one before, the first being `firstSecond`. A
// join point (seconds into the clip) may leave a click, which is not a mark, and shift what follows by
// up to a frame.
void VerifyClockFrom(const QString &clip, int firstSecond, double seconds, double joinAt = -1)
{
    const ClockRecording::Reading reading = ClockRecording::read(clip);
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    const double slack = joinAt >= 0 ? 2 * Frame : Frame;
    QVERIFY2(std::abs(reading.decodedSeconds - seconds) <= slack,
             qPrintable(QStringLiteral("%1 s decoded, %2 s asked").arg(reading.decodedSeconds).arg(seconds)));
    QList<ClockRecording::Mark> marks;
    for (const ClockRecording::Mark &mark : reading.marks) {
        if (joinAt < 0 || std::abs(mark.at - joinAt) > 0.2)
            marks.append(mark);
    }
    QVERIFY(marks.size() >= int(seconds) - 1);
    for (int i = 0; i < marks.size(); ++i) {
        QCOMPARE(marks.at(i).second, (firstSecond + i) % ClockRecording::clockSeconds);
        QVERIFY2(std::abs(marks.at(i).at - (i + 0.5)) <= slack,
                 qPrintable(QStringLiteral("mark %1 at %2 s").arg(i).arg(marks.at(i).at)));
    }
}

}  // namespace

class TestOndaraUtils : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir archive_;   // the recordings, made once
    QString root_;            // archive root with a trailing "/"
    QTemporaryDir out_;

    void Make(const QString &relative, int firstSecond, double seconds)
    {
        const QString path = root_ + relative;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QString error = ClockRecording::make(path, firstSecond, seconds, 16000, 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    static void UseTool(const QString &path)
    {
        IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), path);
    }

    static QString Tool() { return QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box"); }

private Q_SLOTS:
    void initTestCase()
    {
        TestPrompts::install();
        root_ = archive_.path() + QStringLiteral("/Radio Uno/");
        // Hour recordings whose clocks run on from one file to the next, as the air logger leaves them.
        Make(QStringLiteral("2012 01/Grabex 20120131_140000.m4a"), 0, 3600);
        Make(QStringLiteral("2012 01/Grabex 20120131_150000.m4a"), 3600, 600);
        Make(QStringLiteral("2012 01/Grabex 20120131_230000.m4a"), 0, 3600);
        Make(QStringLiteral("2012 02/Grabex 20120201_000000.m4a"), 3600, 600);
        Make(QStringLiteral("2012 01/Grabex 20120131_130000.m4a"), 0, 120);
    }

    void init()
    {
        appDir_ = TestEnvironment::useTemporaryAppDir();
        UseTool(Tool());
    }

    void lookup_data()
    {
        QTest::addColumn<QStringList>("files");   // under the month folder "2012 01"
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("count");
        const QDateTime m = At(2012, 1, 31, 14, 0, 5);
        QTest::newRow("latest start at or before") << QStringList{"a 20120131_130000.m4a", "a 20120131_140000.m4a"} << m
                                                   << QStringLiteral("a 20120131_140000.m4a") << 2;
        QTest::newRow("previous hour never") << QStringList{"a 20120131_135958.m4a"} << m << QString() << 1;
        QTest::newRow("starts after the moment") << QStringList{"a 20120131_140007.m4a"} << m << QString() << 1;
        QTest::newRow("subfolder and capitals") << QStringList{"sub/dir/b 20120131-140000.M4A", "x.mp3"} << m
                                                << QStringLiteral("sub/dir/b 20120131-140000.M4A") << 1;
        QTest::newRow("names that are not dates") << QStringList{"notes.m4a", "a 2012013X_140000.m4a", "a 20120231_140000.m4a"}
                                                  << m << QString() << 3;
    }

    void lookup()
    {
        QFETCH(QStringList, files);
        QFETCH(QDateTime, moment);
        QFETCH(QString, chosen);
        QFETCH(int, count);
        QTemporaryDir root;
        for (const QString &file : files) {
            const QString path = root.path() + QStringLiteral("/2012 01/") + file;
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QString name = QStringLiteral("stale");
        QDateTime start;
        int seen = -1;
        FindRecordingFile(root.path(), moment, name, start, seen);
        QCOMPARE(name.isEmpty() ? QString() : name.mid(root.path().size() + 9), chosen);
        QCOMPARE(seen, count);
        if (!chosen.isEmpty())
            QCOMPARE(start, At(2012, 1, 31, 14, 0, 0));
    }

    void unreadableNamesAreLogged()
    {
        QTemporaryDir root;
        QDir().mkpath(root.path() + QStringLiteral("/2012 01"));
        QFile(root.path() + QStringLiteral("/2012 01/notes.m4a")).open(QIODevice::WriteOnly);
        QString name;
        QDateTime start;
        int seen = 0;
        FindRecordingFile(root.path(), At(2012, 1, 31, 14, 0, 5), name, start, seen);
        QDir logs(AppContext::appDir() + QStringLiteral("LOGS"));
        QDirIterator it(logs.path(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        QFile log(it.next());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Silent except: OndaraUtils.DoOnFile -> EConvertError: "));
    }

    void missingMonthFolderLeavesTheOutputs()
    {
        QString name = QStringLiteral("x");
        QDateTime start = At(2000, 1, 1, 0, 0, 0);
        int seen = 7;
        FindRecordingFile(root_, At(2012, 5, 1, 10, 0, 0), name, start, seen);
        QVERIFY(name.isEmpty());
        QCOMPARE(start, At(2000, 1, 1, 0, 0, 0));
        QCOMPARE(seen, 7);
    }

    void cutWithinOneRecording()
    {
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/Radio Uno_20120131_142530.mp3");
        QVERIFY(CutClip(root_, destination, 40, At(2012, 1, 31, 14, 25, 30), 30400, errors));
        QCOMPARE(errors, QStringList());
        QCOMPARE(destination, out_.path() + QStringLiteral("/Radio Uno_20120131_142530.m4a"));
        // 1490:1601 of the 14:00 recording.
        VerifyClockFrom(destination, 1490, 111);
        QVERIFY(!QFile::exists(ArchivoTemporalUnion()));
    }

    void cutAcrossTheHour()
    {
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/cruce.m4a");
        QVERIFY(CutClip(root_, destination, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors));
        QCOMPARE(errors, QStringList());
        // 3550:3650 of the 14:00 and 15:00 recordings joined; the joined file is gone.
        VerifyClockFrom(destination, 3550, 100, 50);
        QVERIFY(!QFile::exists(ArchivoTemporalUnion()));
    }

    void cutAcrossTheMonth()
    {
        // ClipStart 31 January 23:59:30 is looked up in January's folder.
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/mes.m4a");
        QVERIFY(CutClip(root_, destination, 40, At(2012, 2, 1, 0, 0, 10), 5000, errors));
        QCOMPARE(errors, QStringList());
        VerifyClockFrom(destination, 3570, 85, 30);
    }

    void intervalRules()
    {
        QStringList errors;
        IntervaloClip intervalo;
        QString root;
        // 30.2 s counts as 31 s.
        QVERIFY(BuscaGrabacionesDelClip(root_, At(2012, 1, 31, 14, 25, 30), 30200, 40, errors, intervalo, root));
        QCOMPARE(intervalo.ClipStart, At(2012, 1, 31, 14, 24, 50));
        QCOMPARE(intervalo.ClipEnd, At(2012, 1, 31, 14, 26, 41));
        QVERIFY(CalculaDesplazamientos(intervalo, errors));
        QCOMPARE(intervalo.StartOffset, 1490);
        QCOMPARE(intervalo.EndOffset, 1601);

        QVERIFY(BuscaGrabacionesDelClip(root_, At(2012, 1, 31, 14, 59, 50), 20000, 40, errors, intervalo, root));
        QVERIFY(CalculaDesplazamientos(intervalo, errors));
        QCOMPARE(intervalo.StartOffset, 3550);
        QCOMPARE(intervalo.EndOffset, 3650);
        QCOMPARE(intervalo.EndFileOffset, 50);
        QCOMPARE(errors, QStringList());
    }

    void startOffsetEqualToTheLengthPasses()
    {
        // A WAV file holds exactly 60 s, so the offset can equal the length to the millisecond.
        const QString wav = out_.path() + QStringLiteral("/sesenta.wav");
        QCOMPARE(ClockRecording::run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i",
                                                                "anullsrc=r=8000:cl=mono", "-t", "60", wav})
                     .exitCode,
                 0);
        IntervaloClip intervalo;
        intervalo.StartFile = intervalo.EndFile = wav;
        intervalo.S1 = intervalo.S2 = At(2012, 1, 31, 10, 0, 0);
        intervalo.ClipStart = At(2012, 1, 31, 10, 1, 0);
        intervalo.ClipEnd = At(2012, 1, 31, 10, 1, 0);
        QStringList errors;
        QVERIFY(CalculaDesplazamientos(intervalo, errors));
        intervalo.ClipStart = intervalo.ClipEnd = At(2012, 1, 31, 10, 1, 1);
        QVERIFY(!CalculaDesplazamientos(intervalo, errors));
        QCOMPARE(errors, QStringList{FormateaMensaje(QStringLiteral("El archivo de grabex:\r\n  ") + wav +
                                                     QStringLiteral("\r\n  No tiene la duracion necesaria para el INICIO "
                                                                    "del fidelo (dura 60 y debe durar mas de 61 segundos)"))});
    }

    void failureMessages_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("expected");  // before formatting; {root}, {dest}, {tool} are filled in
        QTest::newRow("duration 0") << "duration0" << "La duracion del audio es inválida";
        QTest::newRow("missing tool") << "missingTool" << "No se encuentra el archivo {tool}.";
        QTest::newRow("empty root") << "emptyRoot" << "No se se ha especificado la ruta de los archivos de grabex.";
        QTest::newRow("missing root") << "missingRoot" << "No se encuentra la ruta de los archivos de grabex ({root}).";
        QTest::newRow("missing month") << "missingMonth" << "No se encuentra la ruta de los archivos de grabex ({root}/2012 01).";
        QTest::newRow("no recordings") << "emptyMonth" << "No se encontró ningún archivo .m4a en la ruta:\r\n  {root}/2012 01";
        QTest::newRow("names not dates") << "namesNotDates"
                                         << "No se encuentra el archivo .m4a de grabex en que comienza el spot del:\r\n"
                                            "  31/01/2012 14:25:30 (31/01/2012 14:24:50)|"
                                            "No se encuentra el archivo .m4a de grabex en que termina el spot del:\r\n"
                                            "  31/01/2012 14:25:30 (31/01/2012 14:26:41)";
        QTest::newRow("too short for the end") << "tooShort"
                                               << "El archivo de grabex:\r\n  {root}/2012 01/r 20120131_140000.m4a\r\n"
                                                  "  No tiene la duracion necesaria para el FIN del fidelo (dura 1500 y debe "
                                                  "durar mas de 1601 segundos)";
        QTest::newRow("corrupt recording") << "corrupt"
                                           << "Ocurrió el siguiente error al obtener la duración del archivo de grabex:\r\n"
                                              "  {root}/2012 01/r 20120131_140000.m4a\r\n  Ocurrió un error al abrir el archivo "
                                              "\"{root}/2012 01/r 20120131_140000.m4a\" (BASS_ERROR_FILEFORM)";
        QTest::newRow("failing tool") << "failingTool" << "Ocurrió un error al generar el archivo: {dest}";
        QTest::newRow("unwritable destination") << "badDestination" << "Ocurrió un error al generar el archivo: {dest}";
    }

    void failureMessages()
    {
        QFETCH(QString, setup);
        QFETCH(QString, expected);
        QTemporaryDir scratch;
        QString root = scratch.path() + QStringLiteral("/archivo");
        QString destination = out_.path() + QStringLiteral("/fallido.m4a");
        QFile::remove(destination);
        qint64 duration = 30400;
        QString tool = Tool();
        const QString month = root + QStringLiteral("/2012 01/");
        if (setup != QLatin1String("missingRoot") && setup != QLatin1String("emptyRoot"))
            QDir().mkpath(root);
        if (setup == QLatin1String("duration0")) duration = 0;
        if (setup == QLatin1String("missingTool")) tool = scratch.path() + QStringLiteral("/no/mp4box");
        if (setup == QLatin1String("failingTool")) tool = QStringLiteral("/bin/false");
        if (setup == QLatin1String("emptyRoot")) root.clear();
        if (setup == QLatin1String("emptyMonth")) QDir().mkpath(month);
        if (setup == QLatin1String("namesNotDates")) {
            QDir().mkpath(month);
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
            f.write(QByteArray("not audio at all").repeated(100));
        }
        if (setup == QLatin1String("failingTool") || setup == QLatin1String("badDestination"))
            QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_140000.m4a"), month + QStringLiteral("r 20120131_140000.m4a")) ||
                    (QDir().mkpath(month) && QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_140000.m4a"),
                                                         month + QStringLiteral("r 20120131_140000.m4a"))));
        if (setup == QLatin1String("badDestination"))
            destination = scratch.path() + QStringLiteral("/no such folder/fallido.m4a");
        UseTool(tool);

        QStringList errors;
        QVERIFY(!CutClip(root, destination, 40, At(2012, 1, 31, 14, 25, 30), duration, errors));
        expected.replace(QStringLiteral("{root}"), root).replace(QStringLiteral("{dest}"), destination)
            .replace(QStringLiteral("{tool}"), tool);
        QStringList formatted;
        for (const QString &message : expected.split(QLatin1Char('|')))
            formatted << FormateaMensaje(message);
        QCOMPARE(errors, formatted);
        QVERIFY(!QFile::exists(destination));
    }

    void iniKeysWrittenWithTheirDefaults()
    {
        QFile::remove(AppContext::iniPath());
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/x.m4a");
        CutClip(root_, destination, 40, At(2012, 1, 31, 14, 25, 30), 30000, errors);
        IniFile ini(AppContext::iniPath());
        QCOMPARE(ini.readString(QStringLiteral("MP4BOX"), QStringLiteral("CATPARAMS")),
                 QStringLiteral("-cat \"%ARCHIVO_FIN%\" \"%ARCHIVO_INICIO%\" -out \"%ARCHIVO_DESTINO%\""));
        QCOMPARE(ini.readString(QStringLiteral("MP4BOX"), QStringLiteral("SPLITPARAMS")),
                 QStringLiteral("-splitx %TIEMPOS% \"%ARCHIVO_ORIGEN%\" -out \"%ARCHIVO_DESTINO%\" -tmp \"%RUTA_TEMP%\""));
        QCOMPARE(ini.readString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH")), AppContext::appDir() + QStringLiteral("mp4box"));
        // The default tool is not beside this test's application folder: only that is reported.
        QCOMPARE(errors, QStringList{FormateaMensaje(QStringLiteral("No se encuentra el archivo ") + AppContext::appDir() +
                                                     QStringLiteral("mp4box."))});
    }

    void leftoverJoinIsNeverUsed()
    {
        // An older join left behind (a crash, debug mode) and a join that writes nothing this time.
        QDir().mkpath(QFileInfo(ArchivoTemporalUnion()).path());
        QFile::remove(ArchivoTemporalUnion());
        QVERIFY(QFile::copy(root_ + QStringLiteral("2012 01/Grabex 20120131_230000.m4a"), ArchivoTemporalUnion()));
        IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("CATPARAMS"), QStringLiteral("-h"));
        QStringList errors;
        QString destination = out_.path() + QStringLiteral("/viejo.m4a");
        QFile::remove(destination);
        QVERIFY(!CutClip(root_, destination, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors));
        QVERIFY(errors.contains(FormateaMensaje(QStringLiteral("Hubo un error al crear el archivo temporal para unir dos "
                                                               "audios:\r\n  ") + ArchivoTemporalUnion())));
        QVERIFY(!QFile::exists(destination));
    }

    void earlierEntriesMakeAGoodCutFalse()
    {
        QStringList errors{QStringLiteral("- Un error anterior.")};
        QString destination = out_.path() + QStringLiteral("/bueno.m4a");
        QVERIFY(!CutClip(root_, destination, 0, At(2012, 1, 31, 14, 10, 0), 10000, errors));
        QVERIFY(QFile::exists(destination));
        QCOMPARE(errors.size(), 1);
    }

    void awkwardNamesNeverBecomeArguments()
    {
        QTemporaryDir scratch;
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
        QVERIFY(CutClip(root, destination, 40, At(2012, 1, 31, 14, 59, 50), 20000, errors));
        QCOMPARE(errors, QStringList());
        VerifyClockFrom(destination, 3550, 100, 50);
        QVERIFY(!QFile::exists(QStringLiteral("x")));
    }
};

QTEST_MAIN(TestOndaraUtils)
#include "test_OndaraUtils.moc"

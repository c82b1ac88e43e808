// The archive's index with real recordings made at run time: the recording that holds a moment, the
// recordings between two moments, the recordings before and after one, across midnight and month folders,
// names that are no moment, and what one index keeps of the archive (each month listed once, each length
// measured again only when its file changed).

#include "clips/ClockRecording.h"
#include "common/TestEnvironment.h"

#include "platform/AppContext.h"
#include "recordings/DuracionAudio.h"
#include "recordings/IndiceGrabaciones.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Expected moments are built with AppContext::wallClock, as neighbours() also does for its starts,
// so that the QDateTime values compared in these tests are made in one way.
QDateTime At(int year, int month, int day, int hour, int minute, int second)
{
    return AppContext::wallClock(QDate(year, month, day), QTime(hour, minute, second));
}

// Empty files under Root: enough for the lookups, which read the names only.
void Touch(const QString &Root, const QStringList &Files)
{
    for (const QString &file : Files) {
        const QString path = Root + QLatin1Char('/') + file;
        // A failed QVERIFY returns from this helper only. The calling test is marked as failed but
        // still runs on.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        // Opening for writing is enough to create the file with zero bytes; the destructor closes
        // it at the end of each pass.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

}  // namespace

// Lookups that read names only run on empty files in a temporary folder of their own. The tests
// that need lengths make real audio, since an empty file has no duration to measure. The hour
// recordings under root_ are shared and must not be changed by a test.
class TestIndiceGrabaciones : public QObject {
    Q_OBJECT

private:
    // Keeps the temporary application folder alive while a test runs; init() replaces it before
    // the next test function or data row.
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir archive_;  // hour recordings across midnight and the month, made once
    QString root_;           // archive root with a trailing "/"

    // The file name gives the moment of the recording, while firstSecond sets where its content
    // begins. The two are independent, so the caller has to keep them in step.
    void Make(const QString &relative, int firstSecond, double seconds)
    {
        const QString path = root_ + relative;
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // ClockRecording::make returns an error text, which is empty when the recording was made.
        const QString error = ClockRecording::make(path, firstSecond, seconds, 16000, 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The station folder is not made here: the mkpath in Make() creates it together with the
        // first month folder.
        root_ = archive_.path() + QStringLiteral("/Radio Uno/");
        // 3600 seconds from 23:00:00 end exactly at 00:00:00 on 1 February, where the next file
        // starts in another month folder. That one also continues the content, with 3600 as its
        // first second. neighboursInTheNextMonth() relies on this join.
        Make(QStringLiteral("2012 01/Grabex 20120131_230000.m4a"), 0, 3600);
        Make(QStringLiteral("2012 02/Grabex 20120201_000000.m4a"), 3600, 600);
    }

    // Qt Test calls this before each data row too, so log files written by one row are not found
    // by the next.
    void init() { appDir_ = TestEnvironment::useTemporaryAppDir(); }

    void lookup_data()
    {
        QTest::addColumn<QStringList>("files");  // under the month folder "2012 01"
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("count");
        // The moment most rows ask for is 14:00:05. It is a few seconds into the hour, so that
        // starts can lie just before it, just after it, or in the hour before.
        const QDateTime m = At(2012, 1, 31, 14, 0, 5);
        // Both files start before 14:00:05 and the later start wins. The count is 2 because it
        // covers the files of the month, not only the candidates.
        QTest::newRow("latest start at or before") << QStringList{"a 20120131_130000.m4a", "a 20120131_140000.m4a"} << m
                                                   << QStringLiteral("a 20120131_140000.m4a") << 2;
        // 13:59:58 is only seven seconds before the moment, but it belongs to hour 13, and a
        // lookup stays within the hour of its moment.
        QTest::newRow("previous hour never") << QStringList{"a 20120131_135958.m4a"} << m << QString() << 1;
        QTest::newRow("starts after the moment") << QStringList{"a 20120131_140007.m4a"} << m << QString() << 1;
        // A hyphen between date and time and an upper-case extension are both accepted. The .mp3
        // file is not counted, so the count is 1.
        QTest::newRow("subfolder and capitals") << QStringList{"sub/dir/b 20120131-140000.M4A", "x.mp3"} << m
                                                << QStringLiteral("sub/dir/b 20120131-140000.M4A") << 1;
        // One name has no date, one has a letter among its digits and one gives 31 February. None
        // can be chosen, yet all three are counted: the count is of .m4a files, readable name or
        // not.
        QTest::newRow("names that are not dates")
            << QStringList{"notes.m4a", "a 2012013X_140000.m4a", "a 20120231_140000.m4a"} << m << QString() << 3;
        // This row asks for 14:00:04, exactly the start of one file. An equal start qualifies,
        // 14:00:00 loses to it as the earlier one, and 14:00:06 is still to come.
        QTest::newRow("the latest of the hour")
            << QStringList{"a 20120131_140004.m4a", "a 20120131_140000.m4a", "a 20120131_140006.m4a"}
            << At(2012, 1, 31, 14, 0, 4) << QStringLiteral("a 20120131_140004.m4a") << 3;
        // The file in "b" is created first but the one in "a" is expected, so the order of the
        // listing decides a tie, not the order of creation.
        QTest::newRow("equal starts: the first listed")
            << QStringList{"b/r 20120131_140000.m4a", "a/r 20120131-140000.m4a"} << m
            << QStringLiteral("a/r 20120131-140000.m4a") << 2;
    }

    // Runs each row through the free function first, then requires the index to give the same
    // three outputs.
    void lookup()
    {
        QFETCH(QStringList, files);
        QFETCH(QDateTime, moment);
        QFETCH(QString, chosen);
        QFETCH(int, count);
        QTemporaryDir root;
        for (const QString &file : files)
            Touch(root.path(), {QStringLiteral("2012 01/") + file});
        // The outputs start with values no lookup would give, so a row that expects no recording
        // passes only if the call really cleared the name, and the count only if it was written.
        QString name = QStringLiteral("stale");
        QDateTime start;
        int seen = -1;
        FindRecordingFile(root.path(), moment, name, start, seen);
        // Nine characters follow the root path: "/", the seven of "2012 01" and "/". What is left
        // is the name as the data row writes it, subfolder included.
        QCOMPARE(name.isEmpty() ? QString() : name.mid(root.path().size() + 9), chosen);
        QCOMPARE(seen, count);
        // The expected start is read from the chosen name. With nothing chosen, the start must
        // have stayed invalid.
        if (!chosen.isEmpty())
            QCOMPARE(start, InicioDeGrabacion(chosen));
        else
            QVERIFY(!start.isValid());

        // One index answers every lookup of the month alike, the first (which lists it) and the later ones.
        IndiceGrabaciones index(root.path() + QLatin1Char('/'));
        for (int time = 0; time < 2; ++time) {
            // Fresh outputs in each pass, so the second lookup cannot pass on what the first one
            // left behind.
            QString again = QStringLiteral("stale");
            QDateTime againStart;
            int againSeen = -1;
            index.FindRecordingFile(moment, again, againStart, againSeen);
            QCOMPARE(again, name);
            QCOMPARE(againStart, start);
            QCOMPARE(againSeen, seen);
        }
    }

    // A name that holds no date must not stop the lookup: the conversion error is caught and
    // written to the log.
    void unreadableNamesAreLogged()
    {
        QTemporaryDir root;
        Touch(root.path(), {QStringLiteral("2012 01/notes.m4a")});
        QString name;
        QDateTime start;
        int seen = 0;
        FindRecordingFile(root.path(), At(2012, 1, 31, 14, 0, 5), name, start, seen);
        // The folder name is appended with no separator, so appDir() has to end in one.
        QDir logs(AppContext::appDir() + QStringLiteral("LOGS"));
        // Only the first log found is read. That is enough because init() gave this test its own
        // application folder, where this lookup is what writes.
        QDirIterator it(logs.path(), {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        QFile log(it.next());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.readAll().contains("Silent except: OndaraUtils.DoOnFile -> EConvertError: "));
    }

    // root_ holds only January and February 2012, so May has no folder. The name is cleared, but
    // the start and the count keep what the caller passed in: a caller must not read them as
    // results in this case.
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

    void between_data()
    {
        // Files below the archive root, two moments, and the recordings found strictly between them.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("found");
        const QStringList hour{"2012 01/g 20120131_140000.m4a", "2012 01/g 20120131_141000.m4a",
                               "2012 01/g 20120131_142000.m4a"};
        // Starts at 14:00:00 and 14:20:00 equal the two ends and are left out, which leaves
        // 14:10:00 alone.
        QTest::newRow("the ends are not between") << hour << At(2012, 1, 31, 14, 0, 0) << At(2012, 1, 31, 14, 20, 0)
                                                  << QStringList{"2012 01/g 20120131_141000.m4a"};
        // By name "a" would come first, but "z" starts at 14:05 and "a" at 14:15, so the result
        // follows the starts.
        QTest::newRow("in order of start, whatever the names")
            << QStringList{"2012 01/z 20120131_140500.m4a", "2012 01/a 20120131_141500.m4a"}
            << At(2012, 1, 31, 14, 0, 0) << At(2012, 1, 31, 15, 0, 0)
            << QStringList{"2012 01/z 20120131_140500.m4a", "2012 01/a 20120131_141500.m4a"};
        // The span from 23:00 to 01:00 touches two month folders, and the results of both are
        // joined in order. The name without a date is passed over.
        QTest::newRow("across the month folders")
            << QStringList{"2012 01/g 20120131_235000.m4a", "2012 02/g 20120201_000000.m4a", "2012 02/notes.m4a"}
            << At(2012, 1, 31, 23, 0, 0) << At(2012, 2, 1, 1, 0, 0)
            << QStringList{"2012 01/g 20120131_235000.m4a", "2012 02/g 20120201_000000.m4a"};
        // Two recordings with one start give a single result, from the folder listed first.
        QTest::newRow("equal starts: the first listed")
            << QStringList{"2012 01/b/g 20120131_141000.m4a", "2012 01/a/g 20120131_141000.m4a"}
            << At(2012, 1, 31, 14, 0, 0) << At(2012, 1, 31, 15, 0, 0) << QStringList{"2012 01/a/g 20120131_141000.m4a"};
        // There is no "2011 12" folder, and the search goes on to January instead of ending there.
        // 14:00 lies before the 14:05 end; 14:10 does not.
        QTest::newRow("a missing month folder") << hour << At(2011, 12, 31, 23, 0, 0) << At(2012, 1, 31, 14, 5, 0)
                                                << QStringList{"2012 01/g 20120131_140000.m4a"};
    }

    void between()
    {
        QFETCH(QStringList, files);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, found);
        QTemporaryDir root;
        Touch(root.path(), files);
        // The root is given here without a trailing "/", while lookup() gives it with one; the
        // index takes both forms.
        IndiceGrabaciones index(root.path());
        QStringList names;
        for (const Grabacion &recording : index.GrabacionesEntre(from, to)) {
            // Only the "/" after the root is cut, since these rows name their files with the month
            // folder.
            names << recording.Archivo.mid(root.path().size() + 1);
            QCOMPARE(recording.Inicio, InicioDeGrabacion(recording.Archivo));
        }
        QCOMPARE(names, found);
    }

    void neighbours_data()
    {
        // Recordings of 31 January 2012 "HHMMSS:seconds", the one the window plays, which way it goes, and
        // the recording found there (empty: none).
        QTest::addColumn<QStringList>("recordings");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("ahead");
        QTest::addColumn<QString>("found");
        // Three recordings of 30 seconds with no gap: 08:00:00 to 08:00:30, on to 08:01:00, on to
        // 08:01:30.
        const QStringList joined{"080000:30", "080030:30", "080100:30"};
        QTest::newRow("the next one") << joined << "080000" << true << "080030";
        QTest::newRow("the one before") << joined << "080030" << false << "080000";
        QTest::newRow("none after the last") << joined << "080100" << true << QString();
        QTest::newRow("none before the first") << joined << "080000" << false << QString();
        // The first ends at 08:00:30 and the next starts at 08:00:31. A gap of one second still
        // counts as joined.
        QTest::newRow("the next one a second late")
            << QStringList{"080000:30", "080031:30"} << "080000" << true << "080031";
        // Ending at 08:00:30 and starting again at 08:00:35 is a real gap, so the nearest later
        // recording is not offered.
        QTest::newRow("a gap of five seconds: not the next")
            << QStringList{"080000:30", "080035:30"} << "080000" << true << QString();
        QTest::newRow("a gap of five seconds: not the one before")
            << QStringList{"080000:30", "080035:30"} << "080035" << false << QString();
        // Length 0 stands for an empty file. Its name fits the join exactly, but a file that
        // cannot be opened is no neighbour.
        QTest::newRow("the next that does not open")
            << QStringList{"080000:30", "080030:0"} << "080000" << true << QString();
    }

    void neighbours()
    {
        QFETCH(QStringList, recordings);
        QFETCH(QString, current);
        QFETCH(bool, ahead);
        QFETCH(QString, found);
        QTemporaryDir archive;
        const QString month = archive.path() + QStringLiteral("/2012 01");
        QVERIFY(QDir().mkpath(month));
        const auto file = [&](const QString &start) { return month + QStringLiteral("/g 20120131_") + start + ".m4a"; };
        const auto start = [](const QString &hhmmss) {
            return AppContext::wallClock(QDate(2012, 1, 31), QTime::fromString(hhmmss, QStringLiteral("HHmmss")));
        };
        for (const QString &recording : recordings) {
            const QStringList part = recording.split(QLatin1Char(':'));
            if (part[1] == QLatin1String("0")) {  // a file that is no recording
                QFile broken(file(part[0]));
                QVERIFY(broken.open(QIODevice::WriteOnly));
                continue;
            }
            const QString made = ClockRecording::make(file(part[0]), 0, part[1].toDouble(), 16000, 1);
            QVERIFY2(made.isEmpty(), qPrintable(made));
        }
        double seconds = 0;
        QString error;
        // The length is measured from the file, so the end of the current recording is the real
        // one and not the figure in the data row.
        GetAudioDuration(file(current), seconds, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        IndiceGrabaciones index(archive.path());
        Grabacion neighbour;
        // Going ahead, the caller supplies the length that tells where the current recording ends.
        // Going back no length is passed, since the end that matters is that of the earlier file,
        // which the index has to find itself.
        const bool there = ahead ? index.NextRecording({file(current), start(current)}, seconds, neighbour)
                                 : index.PreviousRecording({file(current), start(current)}, neighbour);
        QCOMPARE(there, !found.isEmpty());
        if (there) {
            QCOMPARE(neighbour.Archivo, file(found));
            QCOMPARE(neighbour.Inicio, start(found));
        }
    }

    // Across midnight and the month folders, as the hour recordings of the archive lie.
    void neighboursInTheNextMonth()
    {
        IndiceGrabaciones index(root_);
        Grabacion neighbour;
        // 23:00:00 plus 3600 seconds is midnight of 1 February, so the neighbour must be sought in
        // the "2012 02" folder.
        QVERIFY(index.NextRecording({root_ + "2012 01/Grabex 20120131_230000.m4a", At(2012, 1, 31, 23, 0, 0)}, 3600,
                                    neighbour));
        QCOMPARE(neighbour.Archivo, root_ + "2012 02/Grabex 20120201_000000.m4a");
        // The same index now goes back over the month boundary, where the hour recording ends just
        // as this one starts.
        QVERIFY(index.PreviousRecording({root_ + "2012 02/Grabex 20120201_000000.m4a", At(2012, 2, 1, 0, 0, 0)},
                                        neighbour));
        QCOMPARE(neighbour.Archivo, root_ + "2012 01/Grabex 20120131_230000.m4a");
        QCOMPARE(neighbour.Inicio, At(2012, 1, 31, 23, 0, 0));
    }

    // A month is listed once, by the first lookup of one of its moments: a recording added after that is
    // not seen by the same index (a batch sees the archive as it began), and a new index sees it.
    void monthListedOnce()
    {
        QTemporaryDir root;
        Touch(root.path(), {QStringLiteral("2012 01/g 20120131_140000.m4a")});
        IndiceGrabaciones index(root.path());
        const QDateTime moment = At(2012, 1, 31, 14, 30, 0);
        QString name;
        QDateTime start;
        int seen = 0;
        index.FindRecordingFile(moment, name, start, seen);
        QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("g 20120131_140000.m4a"));

        // 14:10 is nearer to 14:30 than 14:00 is, so a new listing would choose this file. Getting
        // the old name and a count of 1 shows that the kept listing answered.
        Touch(root.path(), {QStringLiteral("2012 01/g 20120131_141000.m4a")});
        index.FindRecordingFile(moment, name, start, seen);
        QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("g 20120131_140000.m4a"));
        QCOMPARE(seen, 1);
        // The 14:00 recording equals the lower end and is excluded, and the 14:10 one is unknown
        // to this index. Zero shows that both kinds of lookup share one listing.
        QCOMPARE(index.GrabacionesEntre(At(2012, 1, 31, 14, 0, 0), At(2012, 1, 31, 15, 0, 0)).size(), 0);

        IndiceGrabaciones fresh(root.path());
        fresh.FindRecordingFile(moment, name, start, seen);
        QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("g 20120131_141000.m4a"));
        QCOMPARE(seen, 2);
    }

    void lengthMeasuredAgainWhenTheFileChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<double>("secondsAfter");  // what the index tells after the change; < 0: an error
        QTest::newRow("rewritten longer") << QStringLiteral("longer") << 20.0;
        QTest::newRow("removed") << QStringLiteral("removed") << -1.0;
        // Same size, same time: taken for the file measured before, as a batch takes its recordings.
        QTest::newRow("same size and time") << QStringLiteral("sameSizeAndTime") << 10.0;
    }

    // Measures a file of ten seconds, changes it in the way the row names, and asks the same index
    // again.
    void lengthMeasuredAgainWhenTheFileChanged()
    {
        QFETCH(QString, change);
        QFETCH(double, secondsAfter);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("g 20120131_140000.m4a"));
        QVERIFY(ClockRecording::make(file, 0, 10, 16000, 1).isEmpty());
        IndiceGrabaciones index(folder.path());
        double seconds = 0;
        QString error;
        index.GetAudioDuration(file, seconds, error);
        QCOMPARE(error, QString());
        // Lengths are compared in whole seconds, so a small difference in the encoded audio does
        // not matter.
        QCOMPARE(qRound(seconds), 10);

        if (change == QLatin1String("longer")) {
            QVERIFY(ClockRecording::make(file, 0, 20, 16000, 1).isEmpty());
        } else if (change == QLatin1String("removed")) {
            QVERIFY(QFile::remove(file));
        } else {
            // The content is overwritten with bytes that are no audio, while size and time stay as
            // they were. A new measurement could not give ten seconds, so that answer must be the
            // kept one.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // The time is read before the write, which would change it, and put back afterwards.
            // ReadWrite keeps the content, so the size is still there to be matched.
            const QDateTime modified = f.fileTime(QFileDevice::FileModificationTime);
            QVERIFY(f.write(QByteArray(int(f.size()), 'x')) == f.size());
            QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        index.GetAudioDuration(file, seconds, error);
        // A removed file must not be answered with the ten seconds kept for it: the call reports
        // the error and sets the length to 0.
        if (secondsAfter < 0) {
            QCOMPARE(error, QStringLiteral("El archivo ") + file + QStringLiteral(" no existe"));
            QCOMPARE(seconds, 0.0);
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(qRound(seconds), qRound(secondsAfter));
        }
    }
};

QTEST_MAIN(TestIndiceGrabaciones)
#include "test_IndiceGrabaciones.moc"

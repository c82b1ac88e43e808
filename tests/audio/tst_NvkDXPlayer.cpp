// TNvkDXPlayer on real .m4a files, played on the default device (the private server's null sink, or the
// clock-driven device where no sound server runs): loading and its errors, names from the file name, volume, pause,
// stop, the end, loop, cue-in, the automatic cue search and the waveform summary.

#include "audio/NvkDXPlayer.h"
#include "audio/ObtenerMuestrasThread.h"
#include "common/AudioFixtures.h"
#include "platform/AudioEngine.h"
#include "platform/Errors.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <memory>

// Playback, the cue search and the sampling report while the event loop runs, so the tests connect
// their spies first, start the action and then wait with the QTRY macros. Their long timeouts are
// limits and not delays: a wait ends as soon as its condition holds.
class TestNvkDXPlayer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QWidget owner_;

    QString tone(const QString &name, const AudioFixtures::Tone &tone)
    {
        return AudioFixtures::toneIn(dir_, name, tone);
    }
    // The silent tail is part of the length: seconds(5.0, 2.5) is 2.5 seconds of tone and 2.5 of
    // silence. All three values go into the name, so different tones get different files, and its
    // three parts separated by dashes are what the name checks read back.
    QString seconds(double length, double silentTail = 0, double gain = 0.5)
    {
        AudioFixtures::Tone t;
        t.seconds = length;
        t.silentTail = silentTail;
        t.leftGain = t.rightGain = gain;
        return tone(QStringLiteral("X01 - Artista - Cancion %1 %2 %3.m4a").arg(length).arg(silentTail).arg(gain), t);
    }
    // The automatic cue search is on by default in the player. It is switched off here unless a
    // test asks for it, so that it does not run beside tests about something else.
    std::unique_ptr<TNvkDXPlayer> player(bool autoCue = false)
    {
        auto p = std::make_unique<TNvkDXPlayer>(&owner_);
        p->SetAutoCue(autoCue);
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QString error;
        // When a check fails in initTestCase, Qt Test runs none of the test functions, so a wrong
        // output is reported once with its reason.
        QVERIFY2(AudioFixtures::outputAsRegistered(&error), qPrintable(error));
    }

    void defaults()
    {
        TNvkDXPlayer p(&owner_);
        // −1 stays until a file is loaded; loadsAndMeasures shows it replaced by a real device.
        QCOMPARE(p.AudioDeviceIndex(), -1);
        QVERIFY(p.AutoCue());
        QCOMPARE(p.CueLevel(), 4000);
        QVERIFY(p.DecodeFileName());
        QCOMPARE(p.Volume(), 100);
        QCOMPARE(p.FadeTimeMS(), 3000);
        QCOMPARE(p.ClearProgressItems(), cpAll);
        QCOMPARE(p.PlayerNumber(), -1);
        QCOMPARE(p.GetDuration(), 0.0);
        QCOMPARE(p.GetPosition(), 0.0);
    }

    // The rows fit a decibel scale with full scale at 90: 90 + 20 × log10(reading / 32768),
    // rounded. A half is 90 − 6.02, shown as 84; a tenth is 90 − 20 = 70; a reading of 1 is 90 −
    // 90.3, shown as 0.
    void levelScale_data()
    {
        QTest::addColumn<int>("reading");
        QTest::addColumn<int>("shown");
        QTest::newRow("full scale") << 32768 << 90;
        QTest::newRow("one") << 1 << 0;
        QTest::newRow("a tenth") << 3277 << 70;
        // Zero has no logarithm, so silence needs a result of its own, the bottom of the scale.
        QTest::newRow("silence") << 0 << 0;
        QTest::newRow("half") << 16384 << 84;
    }
    void levelScale()
    {
        QFETCH(int, reading);
        QFETCH(int, shown);
        QCOMPARE(TNvkDXPlayer::ScaleLevel(reading), shown);
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("performer");
        QTest::addColumn<QString>("title");
        QTest::newRow("three parts") << "/a/b/X01 - Artist - Song.m4a"
                                     << "X01"
                                     << "Artist"
                                     << "Song";
        // With a single dash the first part serves as both code and performer.
        QTest::newRow("two parts") << "Artist - Song.mp3"
                                   << "Artist"
                                   << "Artist"
                                   << "Song";
        // Without a dash the whole name, less folder and extension, fills all three fields.
        QTest::newRow("no dash") << "/grabex/20240105 140000.m4a"
                                 << "20240105 140000"
                                 << "20240105 140000"
                                 << "20240105 140000";
        // The dashes need no spaces around them, and the first two do the splitting; later ones
        // stay in the title.
        QTest::newRow("more dashes") << "A1-B2-C3-D4.m4a"
                                     << "A1"
                                     << "B2"
                                     << "C3-D4";
    }
    void fileNames()
    {
        QFETCH(QString, file);
        QString code, performer, title;
        // The function needs no player and no existing file: it works on the text of the path and
        // fills its last three arguments.
        TNvkDXPlayer::DecodificaNombre(file, code, performer, title);
        QTEST(code, "code");
        QTEST(performer, "performer");
        QTEST(title, "title");
    }

    void loadsAndMeasures()
    {
        auto p = player();
        const QString file = seconds(3.0);
        p->LoadFile(file);
        QCOMPARE(p->Error(), QString());
        QVERIFY(p->HasStream());
        QCOMPARE(p->GetDuration(), 3.0);  // exact
        QCOMPARE(p->AudioCode(), QStringLiteral("X01"));
        QCOMPARE(p->PerformerName(), QStringLiteral("Artista"));
        QCOMPARE(p->AudioName(), QStringLiteral("Cancion 3 0 0.5"));
        QCOMPARE(p->AudioDeviceIndex(), 1);  // -1 resolved to the default device
        QVERIFY(!p->IsPlaying());
    }

    void loadErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("empty name") << "empty";
        QTest::newRow("corrupt") << "corrupt";
        QTest::newRow("cut off") << "cut";
        QTest::newRow("not audio") << "text";
    }
    // Missing and empty names have messages of their own. The other three kinds write a real file
    // that cannot be opened as audio, and they share one message.
    void loadErrors()
    {
        QFETCH(QString, kind);
        // The cue search is on, so a failed load is also tried with the search enabled.
        auto p = player(true);
        QSignalSpy stops(p.get(), &TNvkDXPlayer::OnStop);
        QString file = dir_.filePath(QStringLiteral("err_%1.m4a").arg(kind));
        QString expected;
        if (kind == QLatin1String("missing")) {
            expected = QStringLiteral("El archivo ") + file + QStringLiteral(" no existe");
        } else if (kind == QLatin1String("empty")) {
            file.clear();
            expected = QStringLiteral("Se paso un nombre de archivo vacio al reproductor");
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("corrupt")) {
                QFile good(seconds(2.0));
                QVERIFY(good.open(QIODevice::ReadOnly));
                QByteArray bytes = good.readAll();
                // Changing every third byte damages the file over its whole length while its size
                // stays the same.
                for (int i = 0; i < bytes.size(); i += 3)
                    bytes[i] = char(bytes[i] ^ 0x5A);
                out.write(bytes);
            } else if (kind == QLatin1String("cut")) {
                QFile good(seconds(2.0));
                QVERIFY(good.open(QIODevice::ReadOnly));
                out.write(good.read(good.size() / 2));
            } else {
                out.write("Lista de pautas\n");
            }
            // Closing writes out what QFile still holds in its buffer; without it the player could
            // open a file that is shorter than meant.
            out.close();
            expected = QStringLiteral("Ocurrió un error al abrir el archivo \"%1\" (BASS_ERROR_FILEFORM)").arg(file);
        }
        p->LoadFile(file);
        QCOMPARE(p->Error(), expected);
        QVERIFY(!p->HasStream());
        QCOMPARE(p->GetDuration(), 0.0);
        p->Play();  // does nothing but enable the timer
        QVERIFY(!p->IsPlaying());
        QCOMPARE(stops.count(), 0);
        if (kind == QLatin1String("empty")) {
            // An empty name is stored like any other, so nothing of an earlier file name is shown.
            QCOMPARE(p->FileName(), QString());
            QCOMPARE(p->AudioName(), QString());
        }
        // A good file afterwards loads and clears the error.
        p->LoadFile(seconds(2.0));
        QCOMPARE(p->Error(), QString());
    }

    void ownerMustBeAWidget()
    {
        QObject notAWidget;
        TNvkDXPlayer p(&notAWidget);
        // The constructor accepts any QObject and the owner is checked on loading, so the
        // exception is expected from LoadFile. QFAIL does not throw, it records the failure and
        // returns, so the catch below cannot swallow it.
        try {
            p.LoadFile(seconds(2.0));
            QFAIL("no error raised");
        } catch (const Exception &error) {
            QCOMPARE(error.message(), QStringLiteral("El owner debe ser twincontrol"));
        }
    }

    void volumeIsClamped_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stored");
        QTest::newRow("150") << 150 << 100;
        QTest::newRow("-5") << -5 << 0;
        QTest::newRow("40") << 40 << 40;
    }
    // The volume is held to 0 to 100, and this works without a file loaded.
    void volumeIsClamped()
    {
        QFETCH(int, value);
        QFETCH(int, stored);
        TNvkDXPlayer p(&owner_);
        p.SetVolume(value);
        QCOMPARE(p.Volume(), stored);
    }

    void seekingOutsideIsIgnored()
    {
        auto p = player();
        p->LoadFile(seconds(3.0));
        p->SetPosition(1.25);
        QCOMPARE(p->GetPosition(), 1.25);
        // A position outside the file is dropped and not moved to the nearest end: 3.5 and −1 both
        // leave 1.25. The end itself, 3.0, is still accepted.
        p->SetPosition(3.5);
        QCOMPARE(p->GetPosition(), 1.25);
        p->SetPosition(-1.0);
        QCOMPARE(p->GetPosition(), 1.25);
        p->SetPosition(3.0);
        QCOMPARE(p->GetPosition(), 3.0);
    }

    void pauseToggles()
    {
        auto p = player();
        p->LoadFile(seconds(3.0));
        QSignalSpy plays(p.get(), &TNvkDXPlayer::OnPlay);
        p->Play();
        QCOMPARE(plays.count(), 1);
        QVERIFY(p->IsPlaying());
        // Waits until sound has really moved on, so that the position held during the pause is not
        // simply the start.
        QTRY_VERIFY(p->GetPosition() > 0.1);
        p->Pause();
        QVERIFY(p->IsPaused());
        const double at = p->GetPosition();
        QTest::qWait(150);
        // Compared exactly: while paused the position must not move at all.
        QCOMPARE(p->GetPosition(), at);
        // The second call resumes from the same place.
        p->Pause();
        QVERIFY(p->IsPlaying());
        QTRY_VERIFY(p->GetPosition() > at);
        QCOMPARE(plays.count(), 1);  // a resume is no play
        p->Stop();
    }

    void stopRewindsAndTells()
    {
        auto p = player();
        TNvkAudioProgress display;
        // Linked before loading, so the title can be checked right after LoadFile. display is
        // declared after the player and destroyed before it, which works because a strip that goes
        // away unlinks itself from its player.
        p->SetAudioProgress(&display);
        QCOMPARE(display.Player(), p.get());
        p->LoadFile(seconds(3.0));
        QCOMPARE(display.Title(), QStringLiteral("Cancion 3 0 0.5"));
        QSignalSpy stops(p.get(), &TNvkDXPlayer::OnStop);
        p->Play();
        QCOMPARE(display.Duration(), 3.0);
        // The display is moved by the player while events are processed, which this waiting macro
        // lets happen.
        QTRY_VERIFY(display.Position() > 0.1);
        p->Stop();
        QCOMPARE(stops.count(), 1);
        QCOMPARE(p->GetPosition(), 0.0);
        QVERIFY(!p->IsPlaying());
        QCOMPARE(display.Position(), 0.0);
        // ClearProgressItems is still at its default, cpAll, and stopping empties title, performer
        // and code.
        QCOMPARE(display.Title(), QString());
        QCOMPARE(display.Performer(), QString());
        QCOMPARE(display.Code(), QString());
    }

    void playsToTheEnd()
    {
        auto p = player();
        p->LoadFile(seconds(1.0));
        // Both signals write to one list, so the order is checked too: the cue has to come before
        // the stop, each exactly once. No cue was searched for or set here, and the signal still
        // comes.
        QStringList events;
        connect(p.get(), &TNvkDXPlayer::OnCueReached, this, [&] { events << QStringLiteral("cue"); });
        connect(p.get(), &TNvkDXPlayer::OnStop, this, [&] { events << QStringLiteral("stop"); });
        p->Play();
        QTRY_COMPARE_WITH_TIMEOUT(events, (QStringList{QStringLiteral("cue"), QStringLiteral("stop")}), 10000);
        QCOMPARE(p->GetPosition(), 0.0);
        QVERIFY(!p->IsPlaying());
        // It can play again from the start.
        p->Play();
        QVERIFY(p->IsPlaying());
        p->Stop();
    }

    void loops()
    {
        auto p = player();
        p->LoadFile(seconds(0.5));
        p->SetLoop(true);
        QSignalSpy stops(p.get(), &TNvkDXPlayer::OnStop);
        p->Play();
        // Several passes have ended by now, and none of them may raise OnStop.
        QTest::qWait(1500);  // three times the file's length
        QVERIFY(p->IsPlaying());
        QCOMPARE(stops.count(), 0);
        // Switching the loop off during playback does not cut the sound: the pass under way runs
        // to its end, and then the one stop arrives.
        p->SetLoop(false);
        QTRY_COMPARE_WITH_TIMEOUT(stops.count(), 1, 10000);
    }

    void cueInStartsLater()
    {
        auto p = player();
        p->LoadFile(seconds(3.0));
        // A negative cue-in becomes 0.
        p->SetCueInSecs(-2);
        QCOMPARE(p->CueInSecs(), 0.0);
        p->SetCueInSecs(1.5);
        p->SetCueInEnabled(true);
        QCOMPARE(p->GetPosition(), 1.5);  // applied at once
        // Stop takes the position away from 1.5, so the next check shows that Play applies the
        // cue-in again. It allows more than 1.5 because sound is already running.
        p->Stop();
        p->Play();
        QVERIFY(p->GetPosition() >= 1.5);
        p->Stop();
    }

    void cueFoundBeforeTheSilentTail()
    {
        auto p = player(true);
        const QString file = seconds(5.0, 2.5);
        QStringList events;
        double positionAtCue = -1;
        // Connected before LoadFile, since loading is what starts the search.
        connect(p.get(), &TNvkDXPlayer::OnCueFound, this, [&] { events << QStringLiteral("found"); });
        connect(p.get(), &TNvkDXPlayer::OnCueReached, this, [&] {
            events << QStringLiteral("cue");
            // Read inside the handler, because the position runs on afterwards and is back at 0
            // once the file has stopped.
            positionAtCue = p->GetPosition();
        });
        connect(p.get(), &TNvkDXPlayer::OnStop, this, [&] { events << QStringLiteral("stop"); });
        p->LoadFile(file);
        // Playback waits for the search to finish, which makes the order of the three events
        // certain.
        QTRY_COMPARE_WITH_TIMEOUT(events, QStringList{QStringLiteral("found")}, 10000);
        // The cue is counted back from the end of the file: the silent tail is 2.5 seconds, so the
        // cue is 2.5.
        QVERIFY2(qAbs(p->Cue() - 2.5) < 0.05, qPrintable(QString::number(p->Cue())));
        p->Play();
        QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, 15000);
        QCOMPARE(events, (QStringList{QStringLiteral("found"), QStringLiteral("cue"), QStringLiteral("stop")}));
        // Raised when the cue point was heard: about 2.5 s before the end.
        QVERIFY2(positionAtCue > 2.4 && positionAtCue < 3.0, qPrintable(QString::number(positionAtCue)));
    }

    void quietFileSearchesToTheStart()
    {
        auto p = player(true);
        QSignalSpy found(p.get(), &TNvkDXPlayer::OnCueFound);
        // At a gain of 0.05 the peaks lie near 32768 × 0.05, about 1638, while the default cue
        // level is 4000.
        p->LoadFile(seconds(2.3, 0, 0.05));  // peaks far below the cue level
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
        QCOMPARE(p->Cue(), 2.3);  // nothing loud: the whole file lies after the cue
    }

    void destroyedWhileSearching()
    {
        // A long quiet file keeps the search busy; the player goes away before it ends.
        const QString file = seconds(120.0, 0, 0.05);
        // Each player is destroyed at the end of its round, while its search and its playback are
        // still going on. Three rounds give a badly timed ending more chances to show.
        for (int i = 0; i < 3; ++i) {
            auto p = player(true);
            p->LoadFile(file);
            p->Play();
        }
        // Runs the event loop, so anything still queued from the destroyed players would be
        // delivered here and not in a later test.
        QTest::qWait(300);
        auto p = player(true);
        // A new player must still find its cue afterwards, which shows that the searches cut short
        // have left nothing blocked.
        QSignalSpy found(p.get(), &TNvkDXPlayer::OnCueFound);
        p->LoadFile(seconds(2.0));
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 20000);
        p->SetAutoCue(false);
    }

    void waveSummary()
    {
        auto p = player();
        TNvkAudioProgress display;
        p->SetAudioProgress(&display);
        // Off until asked for; it has to be set before LoadFile, which starts the sampling.
        p->SetAutoGetWave(true);
        QSignalSpy found(p.get(), &TNvkDXPlayer::OnSamplesFound);
        p->LoadFile(seconds(5.0, 2.5));
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
        // Rounding the block down to whole samples makes the count come out at 2000 or slightly
        // more. At 44100 Hz, for example, 5 seconds are 220500 samples; 110.25 becomes 110, and
        // that gives 2005 blocks.
        const QVector<int> &samples = display.WaveSamples()->Values();
        // About 2000 blocks: the block is the length / 2000 in whole samples.
        QVERIFY2(samples.size() >= 2000 && samples.size() <= 2010, qPrintable(QString::number(samples.size())));
        // Loud first half, silent second half.
        QVERIFY(samples.at(500) > 10000);
        // Block 500 lies at about 1.25 seconds, inside the tone, and block 1800 at about 4.5
        // seconds, inside the silence.
        QCOMPARE(samples.at(1800), 0);
        // The signal carries the player that raised it, so one handler can serve several players.
        QCOMPARE(found.at(0).at(0).value<TNvkDXPlayer *>(), p.get());
    }

    void samplingEndsWithItsFile()
    {
        // A sampling whose owner let go reads nothing more.
        const QString longFile = seconds(120.0, 0, 0.05);
        // The flag is already set when the call starts. The call then returns false with no
        // samples but with BASS_OK: being told to end is not an error.
        const std::atomic<bool> ended{true};
        QVector<int> samples;
        // Starts at a value other than BASS_OK, so the check proves that the function wrote it.
        int error = -1;
        QVERIFY(!TObtenerMuestrasThread::ObtenerMuestras(longFile, ended, samples, error));
        QCOMPARE(error, int(AudioEngine::BASS_OK));
        QVERIFY(samples.isEmpty());
        // The player ends the sampling of a file it replaces: only the new file's summary arrives.
        auto p = player();
        TNvkAudioProgress display;
        p->SetAudioProgress(&display);
        p->SetAutoGetWave(true);
        QSignalSpy found(p.get(), &TNvkDXPlayer::OnSamplesFound);
        p->LoadFile(longFile);
        // Follows the first load with no event loop in between, so the long file is replaced while
        // its summary is still outstanding.
        p->LoadFile(seconds(5.0, 2.5));
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
        // Leaves time for a late summary of the first file; the count must still be 1 afterwards.
        QTest::qWait(300);
        QCOMPARE(found.count(), 1);
        const QVector<int> &shown = display.WaveSamples()->Values();
        QVERIFY(shown.size() >= 2000);
        QVERIFY(shown.at(500) > 10000);  // the loud half of the new file, not the quiet old one
        QCOMPARE(shown.at(1800), 0);
    }

    // The two gains lie far apart so that swapped channels would show. On the level scale 0.9
    // gives about 89 and 0.01, which is 40 dB down, about 50; the limits leave room around both.
    void levelsReachTheMeters()
    {
        auto p = player();
        AudioFixtures::Tone t;
        t.seconds = 2.0;
        t.leftGain = 0.9;
        t.rightGain = 0.01;
        p->LoadFile(tone(QStringLiteral("levels.m4a"), t));
        TNvkLevel left, right;
        p->SetLevelLeft(&left);
        p->SetLevelRight(&right);
        p->Play();
        QTRY_VERIFY(left.Level() > 80);
        QVERIFY(right.Level() > 40 && right.Level() < 60);
        p->Pause();
        // Pausing must drop the meters to 0 at once and not leave them at the last reading.
        QCOMPARE(left.Level(), short(0));
        p->Stop();
    }
};

QTEST_MAIN(TestNvkDXPlayer)
#include "tst_NvkDXPlayer.moc"

// The audio engine on real .m4a files made by ffmpeg: exact lengths, sample-accurate seeking, decoding,
// errors, and playback on the default device, the private server's null sink or the clock-driven device
// (positions, syncs, end, loop, pause, levels).

#include "common/AudioFixtures.h"
#include "platform/AudioEngine.h"

#include <QAtomicInt>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

using namespace AudioEngine;

// Qt Test runs initTestCase before the other tests, which rely on the two devices it opens. Each
// slot ending in _data supplies the rows for the test of the same name. Samples are 16-bit
// throughout, so a stereo frame takes 4 bytes and a mono frame 2; the byte figures in the tests
// follow from that.
class TestAudioEngine : public QObject {
    Q_OBJECT

private:
    // Holds the generated audio and is deleted together with the test object.
    QTemporaryDir dir_;
    QString tone(const QString &name, const AudioFixtures::Tone &tone)
    {
        return AudioFixtures::toneIn(dir_, name, tone);
    }
    QString stereo2s() { return tone(QStringLiteral("stereo2s.m4a"), AudioFixtures::Tone{}); }

    // Pulls a decoding stream from its current position until no more data comes, which leaves it
    // at its end. An error ends the loop just as the end does, so callers compare the size they
    // get with the one they expect.
    static std::vector<int16_t> readAll(HSTREAM stream)
    {
        std::vector<int16_t> all;
        std::vector<int16_t> block(8192);
        while (true) {
            // The length is asked for and returned in bytes: 8192 samples are 16384 bytes, and got
            // / 2 is the number of samples.
            const int64_t got = ChannelGetData(stream, block.data(), uint32_t(block.size() * 2));
            if (got <= 0)
                break;
            all.insert(all.end(), block.begin(), block.begin() + got / 2);
        }
        return all;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QString error;
        QVERIFY2(AudioFixtures::outputAsRegistered(&error), qPrintable(error));
        // Device 0 (no sound) for decoding; the default output for playing.
        QVERIFY(Init(0, 44100, BASS_DEVICE_MONO));
        // -1 picks the default output, which becomes device 1. That is why opening device 1 again
        // is refused below as already done.
        QVERIFY(Init(-1, 44100, 0));
        QCOMPARE(GetDevice(), 1);
        QVERIFY(!Init(1, 44100, 0));
        QCOMPARE(ErrorGetCode(), int(BASS_ERROR_ALREADY));
    }

    void exactLength_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<int64_t>("bytes");
        QTest::newRow("44.1k stereo") << 44100 << 2 << 3.0 << uint32_t(BASS_STREAM_DECODE) << int64_t(3 * 44100 * 4);
        // The same file as in the row above, but mixed down to one channel, so each frame takes 2
        // bytes: 264600 instead of 529200.
        QTest::newRow("44.1k stereo as mono")
            << 44100 << 2 << 3.0 << uint32_t(BASS_STREAM_DECODE | BASS_SAMPLE_MONO) << int64_t(3 * 44100 * 2);
        // 2.5 s at 48000 Hz are 120000 frames of one channel.
        QTest::newRow("48k mono, prescan")
            << 48000 << 1 << 2.5 << uint32_t(BASS_STREAM_DECODE | BASS_STREAM_PRESCAN) << int64_t(120000 * 2);
        // 1.5 s at 22050 Hz are 33075 frames. Without the decode flag only the length and the
        // conversions are checked.
        QTest::newRow("22.05k stereo, playing stream") << 22050 << 2 << 1.5 << uint32_t(0) << int64_t(33075 * 4);
    }
    void exactLength()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(double, seconds);
        QFETCH(uint32_t, flags);
        QFETCH(int64_t, bytes);
        AudioFixtures::Tone t;
        t.sampleRate = rate;
        t.channels = channels;
        t.seconds = seconds;
        // The name carries the tone's values, so rows that ask for the same tone share a name.
        const QString path = tone(QStringLiteral("len_%1_%2_%3.m4a").arg(rate).arg(channels).arg(seconds), t);
        const HSTREAM stream = StreamCreateFile(path, 0, 0, flags);
        QVERIFY2(stream, qPrintable(ErrorName(ErrorGetCode())));
        QCOMPARE(ChannelGetLength(stream, BASS_POS_BYTE), bytes);
        QCOMPARE(ChannelBytes2Seconds(stream, bytes), seconds);
        QCOMPARE(ChannelSeconds2Bytes(stream, seconds), bytes);
        // Only a decoding stream lets the test pull its data; reading it all must end exactly at
        // the reported length.
        if (flags & BASS_STREAM_DECODE) {
            // Decoding gives exactly that much, the encoder's padding left out.
            QCOMPARE(int64_t(readAll(stream).size() * 2), bytes);
            QCOMPARE(ChannelGetPosition(stream, BASS_POS_BYTE), bytes);
            QCOMPARE(ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
        }
        QVERIFY(StreamFree(stream));
    }

    // One pass straight through the file is the reference; after each seek the block read must
    // match that pass sample by sample.
    void seekingIsSampleAccurate()
    {
        const HSTREAM stream = StreamCreateFile(stereo2s(), 0, 0, BASS_STREAM_DECODE);
        QVERIFY(stream);
        const std::vector<int16_t> all = readAll(stream);
        QCOMPARE(int64_t(all.size()), int64_t(2 * 44100 * 2));
        // AAC packs 1024 samples into a frame, so 1023 and 1024 try both sides of that step. 88199
        // is the last of the 88200 frames in two seconds.
        for (const int64_t frame :
             {int64_t(0), int64_t(1), int64_t(1023), int64_t(1024), int64_t(44100), int64_t(55555), int64_t(88199)}) {
            QVERIFY(ChannelSetPosition(stream, frame * 4, BASS_POS_BYTE));
            QCOMPARE(ChannelGetPosition(stream, BASS_POS_BYTE), frame * 4);
            std::vector<int16_t> block(512);
            const int64_t got = ChannelGetData(stream, block.data(), 1024);
            // 1024 bytes are 256 stereo frames, but near the end less is left: from frame 88199
            // only 2 samples, 4 bytes, remain.
            const int64_t expected = std::min<int64_t>(1024, int64_t(all.size() - frame * 2) * 2);
            QCOMPARE(got, expected);
            for (int64_t i = 0; i < got / 2; ++i)
                QVERIFY2(block[size_t(i)] == all[size_t(frame * 2 + i)],
                         qPrintable(QStringLiteral("frame %1, sample %2").arg(frame).arg(i)));
        }
        // Refused: before the start and beyond the end; the end itself is a position.
        QVERIFY(!ChannelSetPosition(stream, -4, BASS_POS_BYTE));
        QCOMPARE(ErrorGetCode(), int(BASS_ERROR_POSITION));
        QVERIFY(!ChannelSetPosition(stream, int64_t(all.size()) * 2 + 4, BASS_POS_BYTE));
        // Seeking to the very end is accepted, but the read after it returns -1 with the ended
        // error instead of an empty block.
        QVERIFY(ChannelSetPosition(stream, int64_t(all.size()) * 2, BASS_POS_BYTE));
        char byte[4];
        QCOMPARE(ChannelGetData(stream, byte, 4), int64_t(-1));
        QCOMPARE(ErrorGetCode(), int(BASS_ERROR_ENDED));
        StreamFree(stream);
    }

    // Only a file that is not there gives the open error; content that yields no usable audio
    // gives the format error, whatever is wrong with it.
    void openErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("missing") << "missing" << int(BASS_ERROR_FILEOPEN);
        QTest::newRow("text") << "text" << int(BASS_ERROR_FILEFORM);
        QTest::newRow("empty") << "empty" << int(BASS_ERROR_FILEFORM);
        QTest::newRow("random bytes") << "random" << int(BASS_ERROR_FILEFORM);
        QTest::newRow("cut off, index at the end") << "cut-late-index" << int(BASS_ERROR_FILEFORM);
        QTest::newRow("cut off, index first") << "cut-early-index" << int(BASS_ERROR_FILEFORM);
        QTest::newRow("image") << "image" << int(BASS_ERROR_FILEFORM);
    }
    void openErrors()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        const QString path = dir_.filePath(QStringLiteral("bad_") + kind + QStringLiteral(".m4a"));
        QFile file(path);
        // "missing" matches none of these branches, so its file is never created.
        if (kind == QLatin1String("text") || kind == QLatin1String("empty") || kind == QLatin1String("random")) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                file.write("Esto no es audio.\n");
            // A fixed formula rather than a random source, so every run tests the same bytes.
            if (kind == QLatin1String("random"))
                for (int i = 0; i < 4096; ++i)
                    file.putChar(char((i * 7919 + 13) % 251));
            file.close();
        } else if (kind.startsWith(QLatin1String("cut"))) {
            AudioFixtures::Tone t;
            // Decides what the cut destroys. With the index at the end, losing the last third
            // takes the index away; with the index first it survives but points to audio that is
            // gone.
            t.fastStart = kind == QLatin1String("cut-early-index");
            const QString whole = tone(QStringLiteral("whole_%1.m4a").arg(t.fastStart), t);
            QFile source(whole);
            QVERIFY(source.open(QIODevice::ReadOnly));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(source.read(source.size() * 2 / 3));
            file.close();
        } else if (kind == QLatin1String("image")) {
            // A valid PNG under an audio name: it can be read as media but holds no sound.
            QVERIFY(AudioFixtures::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("color=c=red:s=32x32:d=1"), QStringLiteral("-frames:v"),
                                              QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("image2"),
                                              QStringLiteral("-c:v"), QStringLiteral("png"), path}));
        }
        // Both ways of opening must refuse at once, so a broken file is noticed before anything
        // tries to play it. The error code is read straight after the call it belongs to.
        for (const uint32_t flags : {uint32_t(0), uint32_t(BASS_STREAM_DECODE | BASS_STREAM_PRESCAN)}) {
            QCOMPARE(StreamCreateFile(path, 0, 0, flags), HSTREAM(0));
            QCOMPARE(ErrorGetCode(), code);
        }
    }

    // The last two rows fix the rule for codes without a name: they give an empty string, not the
    // name of the unknown error.
    void errorNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("0") << 0 << "BASS_OK";
        QTest::newRow("2") << 2 << "BASS_ERROR_FILEOPEN";
        QTest::newRow("41") << 41 << "BASS_ERROR_FILEFORM";
        QTest::newRow("46") << 46 << "BASS_ERROR_BUSY";
        QTest::newRow("-1") << -1 << "BASS_ERROR_UNKNOWN";
        QTest::newRow("11 not listed") << 11 << "";
        QTest::newRow("47 not listed") << 47 << "";
    }
    void errorNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(ErrorName(code), name);
    }

    void playsByTheClockToTheEnd()
    {
        AudioFixtures::Tone t;
        t.seconds = 1.0;
        const HSTREAM stream = StreamCreateFile(tone(QStringLiteral("one.m4a"), t), 0, 0, 0);
        QVERIFY(stream);
        QCOMPARE(ChannelGetDevice(stream), 1);
        // Atomic, so the counts hold even if the callbacks run outside the test's thread. The
        // callbacks refer to these locals, so the stream must be freed before they go out of
        // scope.
        QAtomicInt ends = 0, positions = 0;
        QVERIFY(ChannelSetSync(stream, BASS_SYNC_END, 0, [&](HSYNC, HSTREAM, uint32_t) { ends.ref(); }));
        QVERIFY(ChannelSetSync(stream, BASS_SYNC_POS, ChannelSeconds2Bytes(stream, 0.5),
                               [&](HSYNC, HSTREAM, uint32_t) { positions.ref(); }));
        // Shares the counter with the sync at 0.5 s: were it still to fire after its removal, the
        // count at the end would be 2 instead of 1.
        const HSYNC removed = ChannelSetSync(stream, BASS_SYNC_POS, ChannelSeconds2Bytes(stream, 0.2),
                                             [&](HSYNC, HSTREAM, uint32_t) { positions.ref(); });
        QVERIFY(ChannelRemoveSync(stream, removed));
        QVERIFY(ChannelPlay(stream, false));
        QCOMPARE(ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
        // Playback moves on by itself, so position and level are polled with a time limit instead
        // of being read once.
        QTRY_VERIFY_WITH_TIMEOUT(ChannelGetPosition(stream, BASS_POS_BYTE) > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(ChannelGetLevel(stream) > 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ends.loadRelaxed(), 1, 10000);
        // Read only after the end was signalled, when both positions have been passed.
        QCOMPARE(positions.loadRelaxed(), 1);
        QCOMPARE(ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
        QCOMPARE(ChannelGetPosition(stream, BASS_POS_BYTE), ChannelGetLength(stream, BASS_POS_BYTE));
        QCOMPARE(ChannelGetLevel(stream), 0u);
        // Played again it starts over.
        QVERIFY(ChannelPlay(stream, false));
        // The same call that resumes a paused stream starts a finished one from the beginning;
        // less than half the length proves it did not stay at the end.
        QVERIFY(ChannelGetPosition(stream, BASS_POS_BYTE) < ChannelGetLength(stream, BASS_POS_BYTE) / 2);
        QVERIFY(ChannelStop(stream));
        StreamFree(stream);
    }

    void pauseKeepsThePosition()
    {
        AudioFixtures::Tone t;
        t.seconds = 3.0;
        const HSTREAM stream = StreamCreateFile(tone(QStringLiteral("three.m4a"), t), 0, 0, 0);
        QVERIFY(stream);
        QVERIFY(ChannelPlay(stream, false));
        QTRY_VERIFY_WITH_TIMEOUT(ChannelGetPosition(stream, BASS_POS_BYTE) > 0, 5000);
        QVERIFY(ChannelPause(stream));
        QCOMPARE(ChannelIsActive(stream), BASS_ACTIVE_PAUSED);
        // Only a playing stream can be paused, so a second pause is refused.
        QVERIFY(!ChannelPause(stream));
        const int64_t paused = ChannelGetPosition(stream, BASS_POS_BYTE);
        // Gives a stream that wrongly went on playing time to move before the position is
        // compared.
        QTest::qWait(100);
        QCOMPARE(ChannelGetPosition(stream, BASS_POS_BYTE), paused);
        QVERIFY(ChannelPlay(stream, false));
        // Going past the paused position shows that playback really continued.
        QTRY_VERIFY_WITH_TIMEOUT(ChannelGetPosition(stream, BASS_POS_BYTE) > paused, 5000);
        QVERIFY(ChannelStop(stream));
        QCOMPARE(ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
        StreamFree(stream);
    }

    void levelsAreLeftLowRightHigh()
    {
        AudioFixtures::Tone t;
        t.seconds = 2.0;
        t.leftGain = 0.9;
        t.rightGain = 0.05;
        const HSTREAM stream = StreamCreateFile(tone(QStringLiteral("lr.m4a"), t), 0, 0, 0);
        QVERIFY(stream);
        QVERIFY(ChannelPlay(stream, false));
        QTRY_VERIFY_WITH_TIMEOUT(ChannelGetLevel(stream) != 0, 5000);
        const uint32_t level = ChannelGetLevel(stream);
        // The level packs both sides into one number, left in the low 16 bits and right in the
        // high 16, with 32768 as full scale.
        const int left = int(level & 0xFFFF), right = int(level >> 16);
        // A gain of 0.9 is a peak of about 29491 and 0.05 about 1638. The ranges leave room for
        // lossy encoding, yet swapped sides would fail both checks.
        QVERIFY2(left > 25000 && left <= 32768, qPrintable(QString::number(left)));
        QVERIFY2(right > 800 && right < 3000, qPrintable(QString::number(right)));
        ChannelStop(stream);
        StreamFree(stream);
    }

    void loopsBackToTheStart()
    {
        AudioFixtures::Tone t;
        t.seconds = 0.5;
        const HSTREAM stream = StreamCreateFile(tone(QStringLiteral("half.m4a"), t), 0, 0, 0);
        QVERIFY(stream);
        // The second argument gives the new bits and the third says which may change; the flags in
        // force come back. The call further down clears the loop the same way.
        QCOMPARE(ChannelFlags(stream, BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP) & BASS_SAMPLE_LOOP,
                 int64_t(BASS_SAMPLE_LOOP));
        QAtomicInt ends = 0;
        ChannelSetSync(stream, BASS_SYNC_END, 0, [&](HSYNC, HSTREAM, uint32_t) { ends.ref(); });
        QVERIFY(ChannelPlay(stream, false));
        // The end is signalled on every pass, so two signals from a stream that is still playing
        // prove it went back to the start.
        QTRY_VERIFY_WITH_TIMEOUT(ends.loadRelaxed() >= 2, 10000);
        QCOMPARE(ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
        QCOMPARE(ChannelFlags(stream, 0, BASS_SAMPLE_LOOP) & BASS_SAMPLE_LOOP, int64_t(0));
        // With the loop cleared the stream plays its current pass to the end and then stops by
        // itself.
        QTRY_COMPARE_WITH_TIMEOUT(ChannelIsActive(stream), BASS_ACTIVE_STOPPED, 10000);
        StreamFree(stream);
        // A freed handle also reads as stopped; only the error code tells it from a stream that
        // ended.
        QCOMPARE(ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
        QCOMPARE(ErrorGetCode(), int(BASS_ERROR_HANDLE));
    }

    // A decoding stream is there to be read with ChannelGetData, so playing it is refused with an
    // error code of its own.
    void decodingStreamsDoNotPlay()
    {
        const HSTREAM stream = StreamCreateFile(stereo2s(), 0, 0, BASS_STREAM_DECODE);
        QVERIFY(stream);
        QVERIFY(!ChannelPlay(stream, false));
        QCOMPARE(ErrorGetCode(), int(BASS_ERROR_DECODE));
        StreamFree(stream);
    }
};

// Supplies main with the application object that the timed waits need. The include after it brings
// in the code moc generates for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestAudioEngine)
#include "tst_AudioEngine.moc"

// TNvkDXPlayer playing on a real sound output (a null sink of the private PulseAudio server, recorded from
// its monitor) and on the no-sound device: a table of operations checked for positions that never step
// back during a play, the events raised and, on the sound output, which seconds of the file were heard;
// a stress run of the risky sequences; the program ending while it plays.

#include "SinkMonitor.h"
#include "audio/NvkDXPlayer.h"
#include "common/AudioFixtures.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

namespace {

// Files of the table: tone number = second of the file (B's seconds sound tones 20 and up).
constexpr int kLengthA = 10;
constexpr int kFirstToneB = 20;
constexpr int kLengthB = 4;
constexpr int kLengthEnd = 4;
constexpr double kSilentTailEnd = 1.5;
constexpr int kMaxTone = kFirstToneB + kLengthB;

constexpr int kWaitMs = 15000;
constexpr int kStressIterations = 100;
constexpr int kStressMs = 90000;
constexpr int kExits = 16;

// Aborts the test run when the main thread stops answering: a hang fails at once instead of waiting for
// the test's time-out.
class HangWatch {
public:
    explicit HangWatch(int stallMs) : thread_([this, stallMs] { watch(stallMs); })
    {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beats_.fetch_add(1); });
        timer_.start();
    }
    ~HangWatch()
    {
        done_ = true;
        thread_.join();
    }

private:
    void watch(int stallMs)
    {
        int seen = -1;
        QElapsedTimer still;
        still.start();
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const int now = beats_.load();
            if (now != seen) {
                seen = now;
                still.restart();
            } else if (still.elapsed() > stallMs) {
                qFatal("the main thread has not answered for %d ms: playback hangs", stallMs);
            }
        }
    }

    QTimer timer_;
    std::atomic<int> beats_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// One player under test, with what it told.
struct Session {
    std::unique_ptr<TNvkDXPlayer> player;
    int epoch = 0;                   // a new play, seek or load starts a new epoch
    QList<QPair<int, double>> seen;  // (epoch, position) at each progress tick
    int cues = 0;
    int stops = 0;
    double positionAtCue = -1;

    Session(QWidget *owner, int device) : player(std::make_unique<TNvkDXPlayer>(owner))
    {
        player->SetAudioDeviceIndex(device);
        TNvkDXPlayer *p = player.get();
        QObject::connect(p, &TNvkDXPlayer::OnProgress, p, [this, p] { seen.append({epoch, p->GetPosition()}); });
        QObject::connect(p, &TNvkDXPlayer::OnCueReached, p, [this, p] {
            ++cues;
            positionAtCue = p->GetPosition();
        });
        QObject::connect(p, &TNvkDXPlayer::OnStop, p, [this] { ++stops; });
    }

    // The first position that stepped back within an epoch, described; empty when none did.
    QString backwardStep() const
    {
        for (int i = 1; i < seen.size(); ++i)
            if (seen[i].first == seen[i - 1].first && seen[i].second < seen[i - 1].second)
                return QStringLiteral("%1 s after %2 s").arg(seen[i].second).arg(seen[i - 1].second);
        return QString();
    }
};

}  // namespace

class TestAudioPlayback : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QWidget owner_;
    std::unique_ptr<SinkMonitor> monitor_;
    QString fileA_, fileB_, fileEnd_;

    int device(const QString &output) const { return output == QLatin1String("sink") ? monitor_->engineDevice() : 0; }

    QString file(const QString &name) const
    {
        if (name == QLatin1String("A"))
            return fileA_;
        return name == QLatin1String("B") ? fileB_ : fileEnd_;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QString error;
        QVERIFY2(AudioFixtures::outputAsRegistered(&error), qPrintable(error));
        monitor_ = std::make_unique<SinkMonitor>();
        QVERIFY2(monitor_->open(&error), qPrintable(error));
        fileA_ = dir_.filePath(QStringLiteral("A.m4a"));
        fileB_ = dir_.filePath(QStringLiteral("B.m4a"));
        fileEnd_ = dir_.filePath(QStringLiteral("End.m4a"));
        QVERIFY2(AudioFixtures::makeSecondTones(fileA_, kLengthA, 0, 0, &error), qPrintable(error));
        QVERIFY2(AudioFixtures::makeSecondTones(fileB_, kLengthB, kFirstToneB, 0, &error), qPrintable(error));
        QVERIFY2(AudioFixtures::makeSecondTones(fileEnd_, kLengthEnd, 0, kSilentTailEnd, &error), qPrintable(error));
    }

    void cleanupTestCase() { monitor_.reset(); }

    void operations_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("start");  // file played first
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("heard");  // tones heard in order (sound output only)
        QTest::addColumn<int>("cues");
        QTest::addColumn<int>("stops");
        QTest::addColumn<double>("cueAt");  // position when the cue was reached; -1: not checked
        struct Row {
            const char *name;
            QString start;
            QStringList steps;
            QList<int> heard;
            int cues, stops;
            double cueAt;
        };
        const QList<Row> rows = {
            {"seek while playing", "A", {"play", "reach 1.3", "seek 6", "reach 7.5", "stop"}, {0, 1, 6, 7}, 0, 1, -1},
            {"seek back while playing",
             "A",
             {"play", "reach 3.4", "seek 1", "reach 2.5", "stop"},
             {0, 1, 2, 3, 1, 2},
             0,
             1,
             -1},
            {"pause and resume",
             "A",
             {"play", "reach 1.5", "pause", "hold 600", "resume", "reach 3.5", "stop"},
             {0, 1, 2, 3},
             0,
             1,
             -1},
            {"stop", "A", {"play", "reach 1.5", "stop", "hold 500"}, {0, 1}, 0, 1, -1},
            {"load while playing", "A", {"play", "reach 1.5", "load B", "reach 1.5", "stop"}, {0, 1, 20, 21}, 0, 1, -1},
            {"close while playing", "A", {"play", "reach 1.5", "close", "hold 500"}, {0, 1}, 0, 1, -1},
            {"end of file", "End", {"play", "end"}, {0, 1, 2}, 1, 1, kLengthEnd - kSilentTailEnd},
        };
        for (const QString &output : {QStringLiteral("sink"), QStringLiteral("none")})
            for (const Row &row : rows)
                QTest::addRow("%s, %s", row.name, qPrintable(output))
                    << output << row.start << row.steps << row.heard << row.cues << row.stops << row.cueAt;
    }
    void operations()
    {
        QFETCH(QString, output);
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        const bool sound = output == QLatin1String("sink");
        HangWatch watch(20000);
        QString error;
        if (sound)
            QVERIFY2(monitor_->start(&error), qPrintable(error));
        Session session(&owner_, device(output));
        session.player->LoadFile(file(start));
        QCOMPARE(session.player->Error(), QString());
        double pausedAt = -1;
        double positionAtSeek = -1, seekTarget = -1;  // of the first seek
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            const QString verb = words.first();
            const double value = words.size() > 1 ? words.at(1).toDouble() : 0;
            if (verb == QLatin1String("play")) {
                ++session.epoch;
                session.player->Play();
                QVERIFY(session.player->IsPlaying());
            } else if (verb == QLatin1String("reach")) {
                QTRY_VERIFY_WITH_TIMEOUT(session.player->GetPosition() >= value, kWaitMs);
            } else if (verb == QLatin1String("seek")) {
                if (seekTarget < 0) {
                    positionAtSeek = session.player->GetPosition();
                    seekTarget = value;
                }
                ++session.epoch;
                session.player->SetPosition(value);
                QVERIFY(session.player->GetPosition() >= value);
                QVERIFY(session.player->IsPlaying());
            } else if (verb == QLatin1String("pause")) {
                session.player->Pause();
                QVERIFY(session.player->IsPaused());
                pausedAt = session.player->GetPosition();
            } else if (verb == QLatin1String("hold")) {
                QTest::qWait(int(value));
                if (pausedAt >= 0)
                    QCOMPARE(session.player->GetPosition(), pausedAt);
            } else if (verb == QLatin1String("resume")) {
                session.player->Pause();
                QVERIFY(session.player->IsPlaying());
                pausedAt = -1;
            } else if (verb == QLatin1String("load")) {
                ++session.epoch;
                session.player->LoadFile(file(words.at(1)));
                session.player->Play();
                QVERIFY(session.player->IsPlaying());
            } else if (verb == QLatin1String("stop")) {
                ++session.epoch;
                session.player->Stop();
                QVERIFY(!session.player->IsPlaying());
                QCOMPARE(session.player->GetPosition(), 0.0);
            } else if (verb == QLatin1String("close")) {
                session.player.reset();
            } else if (verb == QLatin1String("end")) {
                QTRY_VERIFY_WITH_TIMEOUT(session.stops > 0, kWaitMs);
                QVERIFY(!session.player->IsPlaying());
                QCOMPARE(session.player->GetPosition(), 0.0);
            } else {
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
        QTest::qWait(300);  // late events would show up here
        const QString back = session.backwardStep();
        QVERIFY2(back.isEmpty(), qPrintable(QStringLiteral("the position stepped back: ") + back));
        QVERIFY(session.seen.size() > 10);
        QTEST(session.cues, "cues");
        QTEST(session.stops, "stops");
        QFETCH(double, cueAt);
        if (cueAt >= 0)
            QVERIFY2(qAbs(session.positionAtCue - cueAt) < 0.2, qPrintable(QString::number(session.positionAtCue)));
        if (!sound)
            return;
        const QList<SinkMonitor::Heard> recorded = monitor_->stop(kMaxTone);
        QFETCH(QList<int>, heard);
        QVERIFY2(SinkMonitor::tonesOf(recorded) == heard, qPrintable(SinkMonitor::describe(recorded)));
        if (seekTarget >= 0)
            verifyHeardUntilSeek(recorded, positionAtSeek, seekTarget);
    }

    // The risky sequences again and again on the sound output, within a bounded time: quick loads (each
    // starting a waveform sampling the next load must end), seeks while playing, pause and resume, stops,
    // and the player destroyed while it plays.
    void stressRiskySequences()
    {
        HangWatch watch(20000);
        QRandomGenerator random(12);
        QElapsedTimer clock;
        clock.start();
        int iterations = 0;
        while (iterations < kStressIterations && clock.elapsed() < kStressMs) {
            Session session(&owner_, monitor_->engineDevice());
            session.player->SetAutoGetWave(true);
            for (int round = 0; round < 4; ++round) {
                ++session.epoch;
                session.player->LoadFile(random.bounded(2) ? fileA_ : fileB_);
                session.player->Play();
                QTest::qWait(random.bounded(10, 80));
                ++session.epoch;
                session.player->SetPosition(random.bounded(3000) / 1000.0);
                QTest::qWait(random.bounded(0, 40));
                session.player->Pause();
                QTest::qWait(random.bounded(0, 20));
                session.player->Pause();
                ++session.epoch;
                session.player->SetPosition(random.bounded(3000) / 1000.0);
                QVERIFY(session.player->IsPlaying());
                const double from = session.player->GetPosition();
                QTRY_VERIFY_WITH_TIMEOUT(session.player->GetPosition() > from, kWaitMs);
                if (round == 2) {
                    ++session.epoch;
                    session.player->Stop();
                    QVERIFY(!session.player->IsPlaying());
                }
            }
            const QString back = session.backwardStep();
            QVERIFY2(back.isEmpty(), qPrintable(QStringLiteral("the position stepped back: ") + back));
            ++iterations;  // the session ends here: its player is destroyed while it plays
        }
        qInfo(
            "stress: %d iterations of 4 loads, 8 seeks, 4 pauses, 1 stop and a destruction while playing, in "
            "%.1f s",
            iterations, clock.elapsed() / 1000.0);
        QVERIFY(iterations > 0);
    }

    // The program ends while a file plays (the player freed first, or still alive at the very end), many
    // times: every run ends normally.
    void exitWhilePlaying()
    {
        for (int i = 0; i < kExits; ++i) {
            const int playMs = 40 + i * 97 % 600;
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--play-and-exit"), fileA_, QString::number(playMs),
                         i % 2 ? QStringLiteral("keep") : QStringLiteral("free")});
            QVERIFY(child.waitForFinished(30000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(QStringLiteral("run %1 (%2 ms) ended with status %3, code %4")
                                    .arg(i)
                                    .arg(playMs)
                                    .arg(int(child.exitStatus()))
                                    .arg(child.exitCode())));
        }
    }

private:
    // The position follows what was heard: the second playing when the position was taken for the seek
    // sounded for as long as the position said before the seek's target second came. On a busy machine the
    // sound may drop out for a moment; the position waits meanwhile, so the stretches of that second add up.
    static void verifyHeardUntilSeek(const QList<SinkMonitor::Heard> &recorded, double positionAtSeek,
                                     double seekTarget)
    {
        const int before = int(positionAtSeek);
        const int after = int(seekTarget);
        for (int target = 1; target < recorded.size(); ++target) {
            if (recorded[target].tone != after)
                continue;
            double seconds = 0;
            bool preceded = false;
            for (int i = target - 1; i >= 0; --i) {
                if (recorded[i].tone == before) {
                    seconds += recorded[i].seconds;
                    preceded = true;
                } else if (recorded[i].tone != SinkMonitor::kSilence) {
                    break;
                }
            }
            if (!preceded)
                continue;
            const double expected = positionAtSeek - before;
            QVERIFY2(qAbs(seconds - expected) < 0.15,
                     qPrintable(QStringLiteral("second %1 sounded %2 s; the position said %3 s (%4)")
                                    .arg(before)
                                    .arg(seconds)
                                    .arg(expected)
                                    .arg(SinkMonitor::describe(recorded))));
            return;
        }
        QFAIL(qPrintable(QStringLiteral("no seek from second %1 to %2 heard: ").arg(before).arg(after)
                         + SinkMonitor::describe(recorded)));
    }
};

// The child run of exitWhilePlaying: plays the file on the default output, seeks halfway through and
// quits after playMs, with the player freed before the application or kept to the very end.
int playAndExit(QApplication &app, const QString &file, int playMs, bool keep)
{
    auto *owner = new QWidget;
    auto *player = new TNvkDXPlayer(owner);
    player->LoadFile(file);
    player->Play();
    QTimer::singleShot(playMs / 2, player, [player] { player->SetPosition(3.0); });
    QTimer::singleShot(playMs, &app, &QCoreApplication::quit);
    const int result = app.exec();
    if (!keep)
        delete owner;
    return result;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--play-and-exit") == 0)
        return playAndExit(app, QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                           qstrcmp(argv[4], "keep") == 0);
    TestAudioPlayback test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AudioPlayback.moc"

// The sound output goes away under a playing file (a private PulseAudio server of this test alone): the
// server killed while playing or at the moment of a seek, the default output removed. The player stops with
// an error the user sees, never a frozen "playing", keeps the position that was heard, plays again on the
// output that is the default then, and the program still shuts down.
//
// A killed server cannot be used again by the same process: each kill runs in a process of its own (CTest
// runs one test function per server, see CMakeLists.txt).

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkAudioProgress.h"
#include "audio/NvkDXPlayer.h"
#include "common/AudioFixtures.h"
#include "common/TestPrompts.h"
#include "platform/AudioEngine.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

// Hang guards only: every wait below ends as soon as its outcome is there.
constexpr int kGuardMs = 20000;

}  // namespace

class TestAudioOutputLoss : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString file_;

    pid_t serverPid()
    {
        QFile pidFile(qEnvironmentVariable("FIDELOS_TEST_PULSE_PIDFILE"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return 0;
        return pid_t(pidFile.readAll().trimmed().toLongLong());
    }

    // The strip's position, as the user reads it.
    static double shownPosition(TFrmAudioPlayer &window) { return window.NvkAudioProgress()->Position(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QString error;
        QVERIFY2(AudioFixtures::outputAsRegistered(&error), qPrintable(error));
        file_ = dir_.filePath(QStringLiteral("tonos.m4a"));
        QVERIFY2(AudioFixtures::makeSecondTones(file_, 20, 0, 0, &error), qPrintable(error));
    }

    // Shutting down the engine returns, whatever the sound server did meanwhile.
    void cleanupTestCase() { AudioEngine::Free(); }

    void serverKilledWhilePlaying()
    {
        const pid_t server = serverPid();
        QVERIFY2(server > 0, "the private server of this test was not started");
        TestPrompts *prompts = TestPrompts::install();
        auto window = AudioPlayerClass<TFrmAudioPlayer>();
        window->SetAudioDevice(1);
        window->OpenFile(file_);
        TNvkDXPlayer *player = window->NvkDXPlayer();
        QSignalSpy errors(player, &TNvkDXPlayer::OnOutputError);
        QSignalSpy stops(player, &TNvkDXPlayer::OnStop);
        QSignalSpy cues(player, &TNvkDXPlayer::OnCueReached);
        window->show();
        player->Play();
        QTRY_VERIFY_WITH_TIMEOUT(player->GetPosition() > 1.0, kGuardMs);

        QCOMPARE(::kill(server, SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stops.count(), 1, kGuardMs);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(cues.count(), 1);  // an owner waiting for the item to finish goes on
        QVERIFY(!player->IsPlaying());
        QVERIFY2(player->GetPosition() > 1.0, "the position heard was lost");
        QVERIFY2(player->Error().startsWith(QStringLiteral("Se perdió la salida de sonido")),
                 qPrintable(player->Error()));
        QCOMPARE(prompts->texts(), QStringList{player->Error()});
        QTRY_VERIFY(!window->isVisible());  // left alone, the window closes as at the end of a file

        // Playing again without a server fails the same way.
        player->Play();
        QTRY_COMPARE_WITH_TIMEOUT(stops.count(), 2, kGuardMs);
        QCOMPARE(errors.count(), 2);
        QVERIFY(!player->IsPlaying());
    }

    // Every seek starts a new sink on the server: the server dies while one is being opened.
    void serverKilledDuringSeek()
    {
        const pid_t server = serverPid();
        QVERIFY2(server > 0, "the private server of this test was not started");
        TestPrompts *prompts = TestPrompts::install();
        auto window = AudioPlayerClass<TFrmAudioPlayer>();
        window->SetAudioDevice(1);
        window->OpenFile(file_);
        TNvkDXPlayer *player = window->NvkDXPlayer();
        QSignalSpy errors(player, &TNvkDXPlayer::OnOutputError);
        QSignalSpy stops(player, &TNvkDXPlayer::OnStop);
        window->show();
        player->Play();
        QTRY_VERIFY_WITH_TIMEOUT(player->GetPosition() > 1.0, kGuardMs);

        player->SetPosition(5);
        QCOMPARE(::kill(server, SIGKILL), 0);
        player->SetPosition(8);
        player->SetPosition(10);
        QTRY_COMPARE_WITH_TIMEOUT(stops.count(), 1, kGuardMs);
        QCOMPARE(errors.count(), 1);
        QVERIFY(!player->IsPlaying());
        QVERIFY2(player->GetPosition() >= 5.0, qPrintable(QString::number(player->GetPosition())));
        QVERIFY2(shownPosition(*window) >= 5.0, qPrintable(QString::number(shownPosition(*window))));
        QCOMPARE(prompts->texts(), QStringList{player->Error()});
        QTRY_VERIFY(!window->isVisible());
    }

    // The default output (made so before the test started) is unplugged while it plays: a seek and a new
    // window play on the default of that moment, never on the output that went away.
    void defaultOutputRemoved()
    {
        QFile moduleFile(qEnvironmentVariable("FIDELOS_TEST_PULSE_UNPLUG"));
        QVERIFY2(moduleFile.open(QIODevice::ReadOnly), "the output to unplug was not made");
        const QString module = QString::fromLatin1(moduleFile.readAll().trimmed());
        QCOMPARE(QMediaDevices::defaultAudioOutput().id(), QByteArray("fidelos_unplugged"));
        TestPrompts *prompts = TestPrompts::install();
        auto window = AudioPlayerClass<TFrmAudioPlayer>();
        window->SetAudioDevice(1);
        window->OpenFile(file_);
        TNvkDXPlayer *player = window->NvkDXPlayer();
        QSignalSpy errors(player, &TNvkDXPlayer::OnOutputError);
        QSignalSpy stops(player, &TNvkDXPlayer::OnStop);
        window->show();
        player->Play();
        QTRY_VERIFY_WITH_TIMEOUT(player->GetPosition() > 1.0, kGuardMs);

        QCOMPARE(QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module}), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stops.count(), 1, kGuardMs);
        QCOMPARE(errors.count(), 1);
        QVERIFY(!player->IsPlaying());
        QVERIFY2(player->GetPosition() > 1.0, "the position heard was lost");
        QCOMPARE(prompts->texts(), QStringList{player->Error()});
        QTRY_VERIFY_WITH_TIMEOUT(QMediaDevices::defaultAudioOutput().id() == "fidelos_null", kGuardMs);

        player->SetPosition(12);
        player->Play();
        QTRY_VERIFY_WITH_TIMEOUT(player->GetPosition() > 13.0, kGuardMs);
        QVERIFY(player->IsPlaying());

        auto second = AudioPlayerClass<TFrmAudioPlayer>();
        second->SetAudioDevice(1);
        second->OpenFile(file_);
        second->show();
        second->NvkDXPlayer()->Play();
        QTRY_VERIFY_WITH_TIMEOUT(second->NvkDXPlayer()->GetPosition() > 1.0, kGuardMs);
        QVERIFY(second->NvkDXPlayer()->IsPlaying());
        QCOMPARE(prompts->texts().size(), 1);
        second->NvkDXPlayer()->Stop();
        player->Stop();
        QVERIFY(!player->IsPlaying());
    }
};

QTEST_MAIN(TestAudioOutputLoss)
#include "tst_AudioOutputLoss.moc"

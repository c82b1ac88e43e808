// The sound server goes away while a file plays (a private PulseAudio server of this test alone, killed):
// the player stops with an error the user sees, never a frozen "playing"; the window tells it and closes.

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkDXPlayer.h"
#include "common/AudioFixtures.h"
#include "common/TestPrompts.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <csignal>

class TestAudioOutputLoss : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QWidget owner_;

private Q_SLOTS:
    void serverKilledWhilePlaying()
    {
        QVERIFY(dir_.isValid());
        QString error;
        QVERIFY2(AudioFixtures::outputAsRegistered(&error), qPrintable(error));
        QFile pidFile(qEnvironmentVariable("FIDELOS_TEST_PULSE_PIDFILE"));
        QVERIFY2(pidFile.open(QIODevice::ReadOnly), "the private server of this test was not started");
        const pid_t server = pid_t(pidFile.readAll().trimmed().toLongLong());
        QVERIFY(server > 0);

        const QString file = dir_.filePath(QStringLiteral("tonos.m4a"));
        QVERIFY2(AudioFixtures::makeSecondTones(file, 20, 0, 0, &error), qPrintable(error));
        TestPrompts *prompts = TestPrompts::install();
        auto window = AudioPlayerClass<TFrmAudioPlayer>();
        window->SetAudioDevice(1);
        window->OpenFile(file);
        TNvkDXPlayer *player = window->NvkDXPlayer();
        QSignalSpy errors(player, &TNvkDXPlayer::OnOutputError);
        QSignalSpy stops(player, &TNvkDXPlayer::OnStop);
        QSignalSpy cues(player, &TNvkDXPlayer::OnCueReached);
        window->show();
        player->Play();
        QTRY_VERIFY_WITH_TIMEOUT(player->GetPosition() > 1.0, 15000);

        QCOMPARE(::kill(server, SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stops.count(), 1, 15000);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(cues.count(), 1);  // an owner waiting for the item to finish goes on
        QVERIFY(!player->IsPlaying());
        QVERIFY2(player->Error().startsWith(QStringLiteral("Se perdió la salida de sonido")),
                 qPrintable(player->Error()));
        QCOMPARE(prompts->texts(), QStringList{player->Error()});
        QTRY_VERIFY(!window->isVisible());  // left alone, the window closes as at the end of a file

        // Playing again without a server fails the same way, at once.
        player->Play();
        QTRY_COMPARE_WITH_TIMEOUT(stops.count(), 2, 15000);
        QCOMPARE(errors.count(), 2);
        QVERIFY(!player->IsPlaying());
    }
};

QTEST_MAIN(TestAudioOutputLoss)
#include "tst_AudioOutputLoss.moc"

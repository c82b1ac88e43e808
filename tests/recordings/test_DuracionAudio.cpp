// The length of an audio file measured without a player: on recordings and other audio made at run time,
// the very value and the very error text the player component gives for the same file.

#include "common/AudioFixtures.h"
#include "common/TestEnvironment.h"

#include "audio/NvkDXPlayer.h"
#include "recordings/DuracionAudio.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

// Hands the same path to GetAudioDuration and to a TNvkDXPlayer and demands equal error text and
// equal seconds. A row either carries ffmpeg arguments that make its file or an empty list, and
// then its name decides what is made by hand, if anything. The scratch folder lives as long as the
// test object, so files stay from row to row, while init() puts a new application folder in place
// before each row.
class TestDuracionAudio : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir files_;

private Q_SLOTS:
    void init() { appDir_ = TestEnvironment::useTemporaryAppDir(); }

    void asThePlayerMeasures_data()
    {
        // A file made in the scratch folder (how, below) and whether it opens.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ffmpeg");  // the arguments that make it; empty: made by hand
        QTest::addColumn<bool>("opens");
        const auto source = [](const char *what) {
            return QStringList{"-f", "lavfi", "-i", QString::fromLatin1(what)};
        };
        QTest::newRow("hour recording, mono 16 kHz")
            << "r 20120131_140000.m4a"
            << (source("sine=f=440:r=16000:d=3600") + QStringList{"-c:a", "aac", "-b:a", "48k"}) << true;
        QTest::newRow("stereo 44.1 kHz, odd length")
            << "stereo.m4a" << (source("sine=f=440:r=44100:d=7.3") + QStringList{"-ac", "2", "-c:a", "aac"}) << true;
        // anullsrc has no end of its own here, so -t 60 sets the length; the sine sources carry
        // theirs in d=.
        QTest::newRow("wav") << "sesenta.wav" << (source("anullsrc=r=8000:cl=mono") + QStringList{"-t", "60"}) << true;
        QTest::newRow("mp3") << "spot.mp3" << (source("sine=f=440:r=22050:d=12.5") + QStringList{"-c:a", "libmp3lame"})
                             << true;
        QTest::newRow("not audio") << "texto.m4a" << QStringList() << false;
        QTest::newRow("missing") << "no existe.m4a" << QStringList() << false;
        QTest::newRow("a folder") << "carpeta.m4a" << QStringList() << false;
        QTest::newRow("no name") << "" << QStringList() << false;
    }

    void asThePlayerMeasures()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, ffmpeg);
        QFETCH(bool, opens);
        // filePath() would turn an empty name into the scratch folder's own path, so the "no name"
        // row passes an empty string itself.
        const QString path = name.isEmpty() ? QString() : files_.filePath(name);
        if (!ffmpeg.isEmpty()) {
            QString error;
            // ffmpeg takes the output file as its last argument, hence the path is appended only
            // now.
            QVERIFY2(AudioFixtures::runFfmpeg(ffmpeg << path, &error), qPrintable(error));
        } else if (name == QLatin1String("texto.m4a")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("not audio at all").repeated(100));
        } else if (name == QLatin1String("carpeta.m4a")) {
            QVERIFY(QDir().mkpath(path));
        }

        double seconds = -1;
        // Both results start with values no right answer has: a file that opens must clear the
        // text, and one that does not must set the seconds to 0.
        QString error = QStringLiteral("stale");
        GetAudioDuration(path, seconds, error);

        QWidget owner;
        TNvkDXPlayer player(&owner);
        player.SetAutoCue(false);
        player.LoadFile(path);
        QCOMPARE(error, player.Error());
        QCOMPARE(error.isEmpty(), opens);
        QCOMPARE(seconds, opens ? player.GetDuration() : 0.0);
        if (opens)
            QVERIFY(seconds > 0);
    }
};

QTEST_MAIN(TestDuracionAudio)
#include "test_DuracionAudio.moc"

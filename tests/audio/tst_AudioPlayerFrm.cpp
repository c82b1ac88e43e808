// TFrmAudioPlayer and ShowAudioPlayer on real files: the window closes by itself at the end when left
// alone, stays open once a button was pressed, and stays open on a file that does not open.

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkDXPlayer.h"
#include "common/AudioFixtures.h"
#include "common/ShortcutCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

// Searches the application's top-level widgets, because the tests that call ShowAudioPlayer are
// handed no form of their own. A form that exists but is hidden is skipped, so nullptr means no
// player window is on screen.
TFrmAudioPlayer *openPlayerWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TFrmAudioPlayer *>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

// Runs step on the open window once it is shown (checked every 20 ms), after delayMs.
void whenShown(int delayMs, std::function<void(TFrmAudioPlayer *)> step)
{
    // Nothing runs yet at this point: the step is queued, so whenShown has to be called before
    // ShowAudioPlayer, whose event loop then delivers it. step is captured by value because
    // whenShown has returned by then.
    QTimer::singleShot(delayMs, qApp, [step] {
        auto *poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, qApp, [poll, step] {
            if (TFrmAudioPlayer *form = openPlayerWindow()) {
                // Stopped before step runs, so a step that lets events through cannot be started a
                // second time. The deletion is deferred because this code is running inside the
                // timer's own signal.
                poll->deleteLater();
                poll->stop();
                step(form);
            }
        });
        poll->start(20);
    });
}

}  // namespace

// Two ways to the form are used: Create gives a test the form directly and lets it run on, while
// ShowAudioPlayer returns after the window has closed, so those tests queue their checks with
// whenShown first and read the results afterwards.
class TestAudioPlayerFrm : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    // Gives a tone of the wanted length, made on first use and then shared by later tests. The
    // length is part of the name, so file(1) and file(65) never collide; file(1) is "Spot 1 -
    // Radio - Prueba.m4a", the caption checked further down.
    QString file(double seconds)
    {
        const QString path = dir_.filePath(QStringLiteral("Spot %1 - Radio - Prueba.m4a").arg(seconds));
        if (!QFile::exists(path)) {
            AudioFixtures::Tone t;
            t.seconds = seconds;
            // QVERIFY cannot be used here, as it leaves the function with a plain return and this
            // one returns a path; qFatal ends the whole run instead.
            if (!AudioFixtures::makeTone(path, t))
                qFatal("ffmpeg failed");
        }
        return path;
    }

    // A window left open by a failing check is closed, so that the test ends; each test has its own.
    QTimer guard_;

private Q_SLOTS:
    void initTestCase()
    {
        guard_.setSingleShot(true);
        connect(&guard_, &QTimer::timeout, this, [] {
            if (TFrmAudioPlayer *form = openPlayerWindow())
                form->reject();
        });
    }
    // Qt Test calls init and cleanup around each test, so the 20 seconds start afresh every time.
    // The longest wait inside a test, 15 seconds, has to stay below that.
    void init() { guard_.start(20000); }
    void cleanup() { guard_.stop(); }

    void layout()
    {
        const auto form = TFrmBase::Create<TFrmAudioPlayer>(nullptr);
        form->show();
        QCOMPARE(form->objectName(), QStringLiteral("FrmAudioPlayer"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Audio player"));
        QCOMPARE(form->size(), QSize(392, 167));
        QVERIFY(!form->btnAceptar()->isVisible());
        QCOMPARE(form->btnCancelar()->text(), QStringLiteral("&Cerrar"));
        QCOMPARE(form->lblFileName()->text(), QStringLiteral("Archivo:"));
        QCOMPARE(form->NvkAudioProgress()->geometry(), QRect(24, 31, 353, 44));
        QCOMPARE(form->btnPlay()->pos(), QPoint(24, 81));
        QCOMPARE(form->btnPause()->pos(), QPoint(59, 81));
        QCOMPARE(form->btnStop()->pos(), QPoint(87, 81));
        QCOMPARE(form->NvkDXPlayer()->AudioDeviceIndex(), 1);
        QCOMPARE(form->NvkAudioProgress()->Player(), form->NvkDXPlayer());
        QCOMPARE(form->NvkAudioProgress()->Style(), asSingle);
        // No modifier key is required here, unlike the strip's own default of Ctrl, so a plain
        // click on the progress strip seeks.
        QCOMPARE(form->NvkAudioProgress()->ChangePositionShiftButtons(), Qt::KeyboardModifiers());
        QVERIFY(form->findChild<QToolButton *>(QStringLiteral("btnPlay")));
        QVERIFY(!form->UserTouched());
        // A look as a user gets it.
        form->OpenFile(file(65));
        // Play has to begin at this second and not at zero, which the check for a position of at
        // least 20 proves after the short wait.
        form->SetStartSecond(20);
        form->NvkDXPlayer()->Play();
        QTest::qWait(300);
        // The picture is written when the variable holds a path; an ordinary run leaves no file
        // behind.
        const QString shot = qEnvironmentVariable("FIDELOS_AUDIO_SCREENSHOT");
        if (!shot.isEmpty())
            form->grab().save(shot);
        QVERIFY(form->NvkDXPlayer()->GetPosition() >= 20);
        form->btnCancelar()->click();
        QVERIFY(!form->isVisible());
    }

    // Reproducir, Pausa, Detener and Cerrar each have an Alt key of their own.
    void everyButtonHasItsOwnAltKey()
    {
        const auto form = TFrmBase::Create<TFrmAudioPlayer>(nullptr);
        // The faults are joined one per line, so a failing run shows them all at once.
        const QStringList faults = ShortcutCheck::Faults(form.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void closesAtTheEndWhenLeftAlone()
    {
        // Proves that the step ran. Without it, a window that never appeared would skip the checks
        // inside the lambda and the test would still pass.
        bool sawIt = false;
        whenShown(0, [&](TFrmAudioPlayer *form) {
            sawIt = true;
            QCOMPARE(form->lblFileName()->text(), QStringLiteral("Spot 1 - Radio - Prueba.m4a"));
            QCOMPARE(form->lblFileName()->toolTip(), file(1));
            QVERIFY(form->NvkDXPlayer()->IsPlaying());
        });
        ShowAudioPlayer(nullptr, file(1), -1, 0, tsShowRemaining, QDateTime());
        QVERIFY(sawIt);
        QVERIFY(!openPlayerWindow());
    }

    void staysOpenOncePressed()
    {
        bool touched = false, stillOpen = false, stopped = false;
        whenShown(100, [&](TFrmAudioPlayer *form) {
            // Pause and then Play leaves the file running again, so it can still reach its end,
            // but now with the user's presses on record.
            form->btnPause()->click();
            QVERIFY(form->NvkDXPlayer()->IsPaused());
            form->btnPlay()->click();
            touched = form->UserTouched();
            // The one-second file ends later than its length on a busy machine: wait for its end, then look.
            auto *poll = new QTimer(form);
            // form, poll and waited are locals of the step and are gone when the timer fires, so
            // the inner lambda copies them. The three flags belong to the test itself, which
            // outlives the window, and are taken by reference.
            QElapsedTimer waited;
            waited.start();
            connect(poll, &QTimer::timeout, form, [&, form, poll, waited] {
                // The end is recognised by both signs together: a paused player is not playing
                // either, but it keeps its position, while the end puts it back to 0.
                stopped = !form->NvkDXPlayer()->IsPlaying() && form->NvkDXPlayer()->GetPosition() == 0.0;
                if (!stopped && waited.elapsed() < 15000)
                    return;
                poll->stop();
                // Read before the click below closes the window, otherwise it would always be
                // false.
                stillOpen = openPlayerWindow() == form;
                form->btnCancelar()->click();
            });
            poll->start(100);
        });
        ShowAudioPlayer(nullptr, file(1), -1, 0, tsShowRemaining, QDateTime());
        QVERIFY(touched);
        QVERIFY(stillOpen);
        QVERIFY(stopped);
    }

    void fileThatDoesNotOpen()
    {
        const QString missing = dir_.filePath(QStringLiteral("no-esta.m4a"));
        bool checked = false;
        whenShown(0, [&](TFrmAudioPlayer *form) {
            // The extra 600 ms give the window time to close by itself if it were going to.
            QTimer::singleShot(600, qApp, [&, form] {
                // The comparison with the open window comes first: if the form has closed, &&
                // stops there and the form pointer is not followed.
                checked = openPlayerWindow() == form && form->lblFileName()->text() == QStringLiteral("no-esta.m4a")
                          && !form->NvkDXPlayer()->HasStream() && form->NvkAudioProgress()->Duration() == 0.0
                          && form->NvkDXPlayer()->Error()
                                 == QStringLiteral("El archivo ") + missing + QStringLiteral(" no existe");
                form->btnCancelar()->click();
            });
        });
        ShowAudioPlayer(nullptr, missing, -1, 5, tsShowRemaining, QDateTime());
        QVERIFY(checked);
    }

    void clockTimeFromTheStartSecond()
    {
        QString caption;
        double position = -1;
        QDateTime offset;
        qint64 start = -1;
        whenShown(200, [&](TFrmAudioPlayer *form) {
            // Everything is copied out before Stop is pressed, since stopping moves the position,
            // and before the window closes, since the checks run after that.
            position = form->NvkDXPlayer()->GetPosition();
            caption = form->NvkAudioProgress()->TimeCaption();
            offset = form->GetTimeOffset();
            start = form->StartSecond();
            form->btnStop()->click();
            form->btnCancelar()->click();
        });
        // The form class is named here, while the other tests pass nullptr and get a
        // TFrmAudioPlayer as well.
        ShowAudioPlayer(&AudioPlayerClass<TFrmAudioPlayer>, file(65), -1, 40, tsShowPlayed,
                        QDateTime(QDate(2024, 3, 1), QTime(14, 0), Qt::UTC));
        QVERIFY2(position >= 40 && position < 42, qPrintable(QString::number(position)));
        // The caption is the clock offset plus the position: 14:00:00 and 40 seconds give
        // 14:00:40. The prefix accepts 14:00:40 to 14:00:49, so the time played before the step
        // ran does no harm.
        QVERIFY2(caption.startsWith(QStringLiteral("14:00:4")), qPrintable(caption));
        QCOMPARE(offset, QDateTime(QDate(2024, 3, 1), QTime(14, 0), Qt::UTC));
        QCOMPARE(start, qint64(40));
    }
};

QTEST_MAIN(TestAudioPlayerFrm)
#include "tst_AudioPlayerFrm.moc"

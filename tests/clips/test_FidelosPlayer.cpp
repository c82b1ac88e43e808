// The fidelo review window and PlayRecordingAt on real recordings (made at run time) and our mp4box tool:
// the limits it shows, the start and end taken from the playing position, the jumps, the checks before a
// cut, the cut itself, opening the window on the recording of a moment, staying open while the user works
// in it, and going on across recordings when a spot crosses the hour.

#include "ClockRecording.h"
#include "audio/NvkDXPlayer.h"
#include "clips/FidelosPlayer.h"
#include "clips/PlayRecording.h"
#include "common/ShortcutCheck.h"
#include "common/TestEnvironment.h"
#include "common/TestPrompts.h"
#include "forms/CoolPanel.h"
#include "platform/AppContext.h"
#include "platform/IniFile.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

namespace {

// Both the moments handed to PlayRecordingAt and the offsets expected back from the window are
// built here, so the two sides of a comparison go through the same wallClock conversion.
QDateTime moment(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return AppContext::wallClock(QDate(year, month, day), QTime(hour, minute, second, ms));
}

// The fixed day is the one in the names of the recordings. Being the last of its month, it lets a
// spot that crosses midnight also cross into the next month's folder.
QDateTime at(int hour, int minute, int second) { return moment(2012, 1, 31, hour, minute, second); }

TFrmAudioPlayer *openPlayerWindow()
{
    // The test for isModal matters: window_ stays visible for the whole run but is shown without a
    // modal loop, so it must not be taken for the window that PlayRecordingAt opened. Returns null
    // while there is no such window.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TFrmAudioPlayer *>(widget); form && form->isVisible() && form->isModal())
            return form;
    return nullptr;
}

// Runs step on the modal player window once it is shown (checked every 20 ms).
void whenShown(std::function<void(TFrmAudioPlayer *)> step)
{
    // PlayRecordingAt blocks in its modal loop, so the step has to be planted before the call and
    // run from a timer that fires inside that loop. The steps capture locals of the test by
    // reference, which works because the test is still inside PlayRecordingAt when they run.
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, step] {
        if (TFrmAudioPlayer *form = openPlayerWindow()) {
            // The timer is stopped before the step runs, since a step may itself process events
            // (the screenshot waits 800 ms) and a further tick would then run it a second time.
            poll->stop();
            poll->deleteLater();
            step(form);
        }
    });
    poll->start(20);
}

// A list of problems comes as two prompts: this question first and, after a Yes, a text box with
// the caption and heading below. Both the checks before a cut and a failed cut are expected to use
// the same three texts.
const QString Question = QStringLiteral("Ocurrieron errores al realizar la operación. ¿Desea verlos?");
const QString Caption = QStringLiteral("Ver errores...");
const QString Heading = QStringLiteral("Se produjeron los siguientes errores:");

}  // namespace

// The tests run in the order of their declaration and share window_, so a test that depends on its
// start second or position sets these itself. Tests that change the recording or need another one
// open a window of their own, or go through PlayRecordingAt.
class TestFidelosPlayer : public QObject {
    Q_OBJECT

private:
    // QTemporaryDir deletes its folder when destroyed, so this is held for the whole run. Members
    // are destroyed in reverse order, so window_, declared further down, goes before both
    // temporary folders do.
    std::unique_ptr<QTemporaryDir> appDir_;
    QTemporaryDir work_;
    // Keeps a record of the prompts in shown and gives out the queued answers in the order they
    // were added. A save prompt with no queued answer counts as cancelled.
    TestPrompts *prompts_ = nullptr;
    QString root_;  // an archive with one recording from 14:00:00 lasting 3599.6 s
    // Ends at 14:59:59.6, so its last whole second is 14:59:59, which is the limit the window is
    // expected to show.
    QString hourFile_;
    QString nestedRoot_;  // an archive whose recording lies in a subfolder of its month folder
    QString nestedFile_;
    QString nightFile_;  // a recording from 23:59:30 lasting 40 s
    QString shortRoot_;  // one recording from 10:00:00 lasting 3 s
    // Recordings that follow one another, each clock going on from the one before: 03:59:00 (30 s),
    // 03:59:30 (30 s) and 04:00:00 (40 s).
    QString hourRoot_;
    QMap<QString, QString> hourFiles_;  // by start, "035900"
    // 31 January 23:59:30 (30 s) and, in the next month's folder, 1 February 00:00:00 (20 s).
    QString midnightRoot_;
    std::unique_ptr<TFrmFidelosPlayer> window_;  // on hourFile_, opened at 14:25:30, not playing
    // Limits one test row to 30 seconds: init starts it, cleanup stops it.
    QTimer guard_;

    QString folder(const QString &name)
    {
        // The path lies under work_. mkpath creates missing parents too and accepts a folder that
        // already exists, so the same name can be asked for repeatedly.
        const QString path = work_.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    // Prepares a window the way ShowAudioPlayer does, without playing and without the modal loop.
    static std::unique_ptr<TFrmFidelosPlayer> openWindow(const QString &file, const QDateTime &start, qint64 second)
    {
        auto form = TFrmBase::Create<TFrmFidelosPlayer>(nullptr);
        form->SetAudioDevice(-1);
        form->OpenFile(file);
        form->NvkAudioProgress()->SetTimeleftStyle(tsShowPlayed);
        // The clock times in the window come from the offset and the start second together:
        // 14:00:00 with second 1530 gives 14:25:30 in the start editor.
        form->SetTimeOffset(start);
        form->SetStartSecond(second);
        form->show();
        return form;
    }

    // Sets the editors without their limits, as if the user had typed the values.
    static void typeTimes(TFrmFidelosPlayer *form, const QTime &start, const QTime &end)
    {
        // A QTimeEdit forces a time into its range, so without the wider range a value such as
        // 13:59:50 would never reach the checks that are to refuse it.
        for (QTimeEdit *editor : {form->edTimeInicio(), form->edTimeFin()})
            editor->setTimeRange(QTime(0, 0), QTime(23, 59, 59));
        form->edTimeInicio()->setTime(start);
        form->edTimeFin()->setTime(end);
    }

    void seekTo(double seconds)
    {
        // The position must be exact to half a millisecond, because the rounding tests tell 130.0
        // from 130.001. A failed check leaves only this helper: the calling test is marked as
        // failed but runs on.
        window_->NvkDXPlayer()->SetPosition(seconds);
        QVERIFY2(std::fabs(window_->NvkDXPlayer()->GetPosition() - seconds) < 0.0005,
                 qPrintable(QString::number(window_->NvkDXPlayer()->GetPosition(), 'f', 6)));
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensTheRecordingAtTheMoment_data();
    void opensTheRecordingAtTheMoment();
    void playRecordingAtRefuses_data();
    void playRecordingAtRefuses();
    void takesThePlayingPosition_data();
    void takesThePlayingPosition();
    void jumps_data();
    void jumps();
    void checksBeforeCutting_data();
    void checksBeforeCutting();
    void cutsTheChosenSeconds();
    void everyButtonHasItsOwnAltKey();
    void cancelledSaveCutsNothing();
    void recordingInASubfolder();
    void recordingPastMidnight();
    void staysOpenWhileWorking_data();
    void staysOpenWhileWorking();
    void goesOnAcrossTheHour_data();
    void goesOnAcrossTheHour();
    void jumpsAcrossRecordings_data();
    void jumpsAcrossRecordings();
    void cutsAcrossRecordings_data();
    void cutsAcrossRecordings();
};

void TestFidelosPlayer::initTestCase()
{
    QVERIFY(work_.isValid());
    appDir_ = TestEnvironment::useTemporaryAppDir();
    // The tool is expected beside the test program. If it is missing, initTestCase fails and Qt
    // Test skips the tests, rather than letting the cuts fail one by one with less telling
    // messages.
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/mp4box");
    QVERIFY2(QFileInfo(tool).isExecutable(), qPrintable(tool + " is missing"));
    IniFile(AppContext::iniPath()).writeString(QStringLiteral("MP4BOX"), QStringLiteral("EXEPATH"), tool);
    prompts_ = TestPrompts::install();

    root_ = folder(QStringLiteral("Grabex"));
    // The file names differ on purpose: some have a text before the date, and the night recording
    // has a hyphen between date and time where the others have an underscore.
    hourFile_ = folder(QStringLiteral("Grabex/2012 01")) + QStringLiteral("/Cabina 20120131_140000.m4a");
    nestedRoot_ = folder(QStringLiteral("Anidado"));
    nestedFile_ = folder(QStringLiteral("Anidado/2012 01/Cabina 1")) + QStringLiteral("/20120131_140000.m4a");
    nightFile_ = folder(QStringLiteral("Noche/2012 01")) + QStringLiteral("/20120131-235930.m4a");
    shortRoot_ = folder(QStringLiteral("Corto"));
    hourRoot_ = folder(QStringLiteral("Cruce"));
    for (const QString &start : {QStringLiteral("035900"), QStringLiteral("035930"), QStringLiteral("040000")})
        hourFiles_[start] = folder(QStringLiteral("Cruce/2012 01")) + QStringLiteral("/Cabina 20120131_") + start
                            + QStringLiteral(".m4a");
    midnightRoot_ = folder(QStringLiteral("Medianoche"));
    const struct {
        QString file;
        double seconds;
        // The clock second with which the recording begins. Followers carry on the count: 035930
        // begins at 30 because 035900 lasts 30 s, and 040000 at 30 + 30 = 60. A cut across a join
        // can therefore be checked by reading one unbroken run of seconds.
        int firstSecond;
    } recordings[] = {{hourFile_, 3599.6, 0},
                      {nestedFile_, 60, 0},
                      {nightFile_, 40, 0},
                      {folder(QStringLiteral("Corto/2012 01")) + QStringLiteral("/20120131_100000.m4a"), 3, 0},
                      {hourFiles_[QStringLiteral("035900")], 30, 0},
                      {hourFiles_[QStringLiteral("035930")], 30, 30},
                      {hourFiles_[QStringLiteral("040000")], 40, 60},
                      {folder(QStringLiteral("Medianoche/2012 01")) + QStringLiteral("/20120131_235930.m4a"), 30, 0},
                      {folder(QStringLiteral("Medianoche/2012 02")) + QStringLiteral("/20120201_000000.m4a"), 20, 30}};
    for (const auto &recording : recordings) {
        // An empty string means that the recording was made. Anything else is the reason of the
        // failure and ends the preparation.
        const QString error = ClockRecording::make(recording.file, recording.firstSecond, recording.seconds, 16000, 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // Opened after the recordings are made, since it loads one of them. Second 1530 is 25 min 30
    // s, hence 14:25:30.
    window_ = openWindow(hourFile_, at(14, 0, 0), 1530);

    // A window left open by a failing check is closed, so that the test ends.
    guard_.setSingleShot(true);
    // The timer can fire while PlayRecordingAt blocks, because the modal loop goes on processing
    // events. window_ is not modal and so is left alone.
    connect(&guard_, &QTimer::timeout, this, [] {
        if (TFrmAudioPlayer *form = openPlayerWindow())
            form->btnCancelar()->click();
    });
}

void TestFidelosPlayer::init()
{
    // Qt Test calls init before each data row, so the counts of prompts in a test concern that row
    // alone, and answers or prompts left by an earlier row do not leak into it.
    prompts_->clear();
    guard_.start(30000);
}

void TestFidelosPlayer::cleanup() { guard_.stop(); }

void TestFidelosPlayer::opensTheRecordingAtTheMoment_data()
{
    // With false, PlayRecordingAt gets a null class and is expected to fall back to
    // TFrmAudioPlayer.
    QTest::addColumn<bool>("review");
    QTest::newRow("review window") << true;
    QTest::newRow("no class: the plain player") << false;
}

void TestFidelosPlayer::opensTheRecordingAtTheMoment()
{
    QFETCH(bool, review);
    // The values are copied out while the window is open and compared after PlayRecordingAt has
    // returned. A failing QCOMPARE inside the step would leave only the step, before the click
    // that closes the window.
    struct Seen {
        QString className, title, fileName, limits;
        // The -1 here and in position cannot come from an opened recording, so a step that never
        // ran shows up as a failure.
        qint64 startSecond = -1;
        double position = -1;
        QDateTime offset;
        QTime start, end, minimum, maximum;
        TTimeleftStyle style = tsShowRemaining;
        QSize size;
        QRect strip, group;
        QPoint back, ahead;
        QStringList cramped;
    } seen;
    whenShown([&](TFrmAudioPlayer *form) {
        seen.className = QLatin1String(form->metaObject()->className());
        seen.title = form->windowTitle();
        seen.fileName = form->FileName();
        seen.startSecond = form->StartSecond();
        seen.position = form->NvkDXPlayer()->GetPosition();
        seen.offset = form->GetTimeOffset();
        seen.style = form->NvkAudioProgress()->TimeleftStyle();
        // The cast gives null for the plain player, whose row thus skips the fields that exist in
        // the review window alone.
        if (auto *fidelos = qobject_cast<TFrmFidelosPlayer *>(form)) {
            seen.limits = fidelos->lblHorarioLimite()->text();
            seen.start = fidelos->edTimeInicio()->time();
            seen.end = fidelos->edTimeFin()->time();
            seen.minimum = fidelos->edTimeInicio()->minimumTime();
            seen.maximum = fidelos->edTimeFin()->maximumTime();
            seen.size = fidelos->size();
            seen.strip = fidelos->NvkAudioProgress()->geometry();
            seen.group = fidelos->GroupBox1()->geometry();
            seen.back = fidelos->JvSpeedButton1()->pos();
            seen.ahead = fidelos->JvSpeedButton2()->pos();
            // Every control of the group shows whole, inside the group.
            for (QWidget *child : fidelos->GroupBox1()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                // A widget without a layout or a size hint of its own reports an invalid minimum
                // of -1 by -1, which no real size falls below, so such a child is tested for its
                // place inside the group only.
                if (!fidelos->GroupBox1()->rect().contains(child->geometry())
                    || child->width() < child->minimumSizeHint().width()
                    || child->height() < child->minimumSizeHint().height())
                    seen.cramped << child->objectName()
                                        + QStringLiteral(" %1x%2 in %3,%4 %5x%6 needs %7x%8")
                                              .arg(child->width())
                                              .arg(child->height())
                                              .arg(child->x())
                                              .arg(child->y())
                                              .arg(fidelos->GroupBox1()->width())
                                              .arg(fidelos->GroupBox1()->height())
                                              .arg(child->minimumSizeHint().width())
                                              .arg(child->minimumSizeHint().height());
            }
            // Saves a picture of the window when the variable names a file. The tests themselves
            // do not depend on it.
            const QString shot = qEnvironmentVariable("FIDELOS_CLIPS_SCREENSHOT");
            if (!shot.isEmpty()) {
                QTest::qWait(800);  // lets the strip show the playing point
                fidelos->grab().save(shot);
            }
        }
        // Ends the modal loop. Without this click PlayRecordingAt would not return until the guard
        // closes the window.
        form->btnCancelar()->click();
    });
    // The moment has 750 ms on purpose: 14:25:30.750 is 1530.75 s into the recording, and the
    // start second is expected to be 1530, with the fraction dropped.
    const bool shown = PlayRecordingAt(root_, -1, review ? &AudioPlayerClass<TFrmFidelosPlayer> : nullptr,
                                       moment(2012, 1, 31, 14, 25, 30, 750));
    QVERIFY(shown);
    QVERIFY(prompts_->shown.isEmpty());
    QCOMPARE(seen.className, review ? QStringLiteral("TFrmFidelosPlayer") : QStringLiteral("TFrmAudioPlayer"));
    QCOMPARE(seen.fileName, hourFile_);
    QCOMPARE(seen.startSecond, qint64(1530));
    // The recording is already playing when the step reads the position, so up to two seconds of
    // progress are allowed for.
    QVERIFY2(seen.position >= 1530 && seen.position < 1532, qPrintable(QString::number(seen.position)));
    QCOMPARE(seen.offset, at(14, 0, 0));
    QCOMPARE(seen.style, tsShowPlayed);
    // The plain player has no limits, editors or group, so its row ends with the title.
    if (!review) {
        QCOMPARE(seen.title, QStringLiteral("Audio player"));
        return;
    }
    QCOMPARE(seen.title, QStringLiteral("Reproducir fidelo .."));
    QCOMPARE(seen.limits, QStringLiteral("Entre las 14:00:00 y las 14:59:59."));
    QCOMPARE(seen.start, QTime(14, 25, 30));
    // No end has been chosen yet, so the editor stands at the latest second allowed, while the
    // start stands at the moment asked for.
    QCOMPARE(seen.end, QTime(14, 59, 59));
    QCOMPARE(seen.minimum, QTime(14, 0, 0));
    QCOMPARE(seen.maximum, QTime(14, 59, 59));
    QCOMPARE(seen.size, QSize(442, 284));
    QCOMPARE(seen.strip, QRect(24, 31, 403, 44));
    QCOMPARE(seen.group, QRect(24, 115, 403, 112));
    QCOMPARE(seen.back, QPoint(135, 81));
    QCOMPARE(seen.ahead, QPoint(169, 81));
    QVERIFY2(seen.cramped.isEmpty(), qPrintable(seen.cramped.join(", ")));
}

void TestFidelosPlayer::playRecordingAtRefuses_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("No se encontraron archivos para la fecha hora seleccionada.");
    QTest::newRow("no root") << QString() << at(14, 25, 30)
                             << QStringLiteral("No está definida la ruta de los archivos de grabex.");
    // The archive has a folder for January 2012 only, so a moment in February finds no folder to
    // search.
    QTest::newRow("no month folder") << root_ << moment(2012, 2, 1, 14, 25, 30) << none;
    // One second before the recording starts. The next row lies 5.4 s after its end at 14:59:59.6.
    // In neither case may the nearest recording be opened instead.
    QTest::newRow("only a recording of the next hour") << root_ << at(13, 59, 59) << none;
    QTest::newRow("only a recording of the previous hour") << root_ << at(15, 0, 5) << none;
}

void TestFidelosPlayer::playRecordingAtRefuses()
{
    QFETCH(QString, root);
    QFETCH(QDateTime, when);
    QFETCH(QString, message);
    // No step is planted with whenShown, because a refusal must come back without opening a
    // window. Exactly one error box is expected, with nothing but an OK button.
    QVERIFY(!PlayRecordingAt(root, -1, &AudioPlayerClass<TFrmFidelosPlayer>, when));
    QCOMPARE(prompts_->shown.size(), 1);
    const TestPrompts::Shown &box = prompts_->shown.constFirst();
    QCOMPARE(box.kind, QStringLiteral("message"));
    QCOMPARE(box.text, message);
    QCOMPARE(box.icon, int(Prompts::Icon::Error));
    QCOMPARE(box.buttons, int(Prompts::Ok));
}

void TestFidelosPlayer::takesThePlayingPosition_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    // The start is rounded down and the end up, so that the chosen range covers the position: 65.4
    // s gives 65 for the start (14:01:05) and 66 for the end (14:01:06).
    QTest::newRow("inside a second") << 65.4 << QTime(14, 1, 5) << QTime(14, 1, 6);
    QTest::newRow("on a whole second") << 130.0 << QTime(14, 2, 10) << QTime(14, 2, 10);
    // A single millisecond past second 130 is enough to move the end on to 131, while the start
    // stays at 130.
    QTest::newRow("just past a second") << 130.001 << QTime(14, 2, 10) << QTime(14, 2, 11);
    QTest::newRow("the very start") << 0.0 << QTime(14, 0, 0) << QTime(14, 0, 0);
    // Rounded up, 3599.5 would be 3600, or 15:00:00. That is beyond the editor's maximum, so the
    // end stays at 14:59:59, the same second as the start.
    QTest::newRow("the last fraction: the end stays at its limit") << 3599.5 << QTime(14, 59, 59) << QTime(14, 59, 59);
}

void TestFidelosPlayer::takesThePlayingPosition()
{
    QFETCH(double, position);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    // Puts the shared window back to a known start second, so that a row does not depend on the
    // one before. The window is not playing, so both buttons then read the same position.
    window_->SetStartSecond(1530);
    seekTo(position);
    window_->btnSetinicio()->click();
    window_->btnSetFin()->click();
    QCOMPARE(window_->edTimeInicio()->time(), start);
    QCOMPARE(window_->edTimeFin()->time(), end);
}

void TestFidelosPlayer::jumps_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<double>("to");
    QTest::newRow("back 10 s") << 100.0 << false << 90.0;
    QTest::newRow("ahead 30 s") << 100.0 << true << 130.0;
    QTest::newRow("back to the very start") << 10.0 << false << 0.0;
    // A jump that would leave the recording is dropped, not shortened to its edge: 5 - 10 = -5
    // leaves the position at 5, not at 0. Landing exactly on 0, as in the row above, is allowed.
    QTest::newRow("back before the start: ignored") << 5.0 << false << 5.0;
    QTest::newRow("ahead near the end") << 3560.0 << true << 3590.0;
    // 3580 + 30 = 3610 lies beyond the 3599.6 s of the recording, and this archive has no
    // following one to go on into, so nothing moves.
    QTest::newRow("ahead beyond the end: ignored") << 3580.0 << true << 3580.0;
}

void TestFidelosPlayer::jumps()
{
    QFETCH(double, from);
    QFETCH(bool, ahead);
    QFETCH(double, to);
    seekTo(from);
    (ahead ? window_->JvSpeedButton2() : window_->JvSpeedButton1())->click();
    const double now = window_->NvkDXPlayer()->GetPosition();
    QVERIFY2(std::fabs(now - to) < 0.0005, qPrintable(QString::number(now, 'f', 6)));
}

void TestFidelosPlayer::checksBeforeCutting_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<bool>("wantsToSee");
    QTest::addColumn<QStringList>("problems");
    // The expected order of the messages is start limit, end limit, then the order of the two
    // times. Several can apply to one attempt, and they are then listed together.
    const QString early = QStringLiteral("La hora de inicio no puede ser menor a 14:00:00");
    const QString late = QStringLiteral("La hora de fin no puede ser mayor a 14:59:59");
    const QString order = QStringLiteral("La hora de inicio no puede ser mayor a la hora de fin");
    QTest::newRow("start before the recording") << QTime(13, 59, 50) << QTime(14, 10, 0) << true << QStringList{early};
    QTest::newRow("end after the recording") << QTime(14, 10, 0) << QTime(15, 0, 0) << true << QStringList{late};
    // Equal times count as reversed, since they would give a cut of no length.
    QTest::newRow("start equal to end") << QTime(14, 30, 0) << QTime(14, 30, 0) << true << QStringList{order};
    QTest::newRow("start after end") << QTime(14, 30, 1) << QTime(14, 30, 0) << true << QStringList{order};
    QTest::newRow("outside at both ends") << QTime(13, 59, 0) << QTime(15, 0, 30) << true << QStringList{early, late};
    // The end at 13:59:40 also lies before the recording, yet no message of its own is expected
    // for that: the start limit and the wrong order already cover the case.
    QTest::newRow("early and reversed") << QTime(13, 59, 50) << QTime(13, 59, 40) << true << QStringList{early, order};
    QTest::newRow("the user declines to see them")
        << QTime(14, 30, 0) << QTime(14, 30, 0) << false << QStringList{order};
}

void TestFidelosPlayer::checksBeforeCutting()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(bool, wantsToSee);
    QFETCH(QStringList, problems);
    typeTimes(window_.get(), start, end);
    // The answer is queued before the click, because the question appears and is answered while
    // the click is still being handled.
    prompts_->answer(wantsToSee ? Prompts::mrYes : Prompts::mrNo);
    window_->btnGenera()->click();

    // A No ends the matter after the question. Neither answer leads to a save prompt, so the
    // attempt stops before a file name is asked for.
    QCOMPARE(prompts_->shown.size(), wantsToSee ? 2 : 1);
    const TestPrompts::Shown &question = prompts_->shown[0];
    QCOMPARE(question.kind, QStringLiteral("message"));
    QCOMPARE(question.text, Question);
    QCOMPARE(question.icon, int(Prompts::Icon::Error));
    QCOMPARE(question.buttons, int(Prompts::Yes | Prompts::No));
    if (wantsToSee) {
        const TestPrompts::Shown &list = prompts_->shown[1];
        QCOMPARE(list.kind, QStringLiteral("text"));
        QCOMPARE(list.caption, Caption);
        QCOMPARE(list.heading, Heading);
        // Each entry ends with a line break, the last one included, hence the one added after the
        // join.
        QCOMPARE(list.text, problems.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
    // The window is shared, so its start second goes back to the one it was opened with.
    window_->SetStartSecond(1530);
}

void TestFidelosPlayer::cutsTheChosenSeconds()
{
    const QString destination = folder(QStringLiteral("fidelos")) + QStringLiteral("/spot.m4a");
    window_->SetStartSecond(1530);
    // 65.4 rounds down to a start of 65 and 94.2 rounds up to an end of 95, so the cut is to last
    // exactly 30 s.
    seekTo(65.4);
    window_->btnSetinicio()->click();
    seekTo(94.2);
    window_->btnSetFin()->click();
    prompts_->answer(destination);

    // While the cut runs the window keeps dispatching events: it neither starts a second cut nor closes.
    bool sawCutRunning = false, stayedOpen = false;
    // click() does not return before the cut is over, so this is posted first. It runs at the
    // first moment events are dispatched within that click, which is while the cut is under way.
    QTimer::singleShot(0, this, [&] {
        // The disabled button is the sign that a cut is running. The click on Cancel that follows
        // must have no effect until the cut has ended.
        sawCutRunning = !window_->btnGenera()->isEnabled();
        window_->btnCancelar()->click();
        stayedOpen = window_->isVisible();
    });
    window_->btnGenera()->click();

    QVERIFY(sawCutRunning);
    QVERIFY(stayedOpen);
    QVERIFY(window_->btnGenera()->isEnabled());
    QCOMPARE(prompts_->shown.size(), 2);
    const TestPrompts::Shown &save = prompts_->shown[0];
    QCOMPARE(save.kind, QStringLiteral("save"));
    QCOMPARE(save.caption, QStringLiteral("Guardar fidelo como.."));
    // The proposed name is the date and the clock time of the chosen start: 14:00:00 plus 65 s
    // gives 140105.
    QCOMPARE(save.text, QStringLiteral("20120131140105.m4a"));
    QCOMPARE(save.heading, QStringLiteral("*.m4a|.m4a"));
    const TestPrompts::Shown &done = prompts_->shown[1];
    QCOMPARE(done.kind, QStringLiteral("message"));
    QCOMPARE(done.text, QStringLiteral("El fidelo fué generado exitosamente."));
    QCOMPARE(done.icon, int(Prompts::Icon::Information));
    QCOMPARE(done.buttons, int(Prompts::Ok));

    // Exactly the chosen seconds 65 to 95 of the recording, no margin around them.
    const double stated = ClockRecording::statedSeconds(destination);
    QVERIFY2(std::fabs(stated - 30) <= 0.07, qPrintable(QString::number(stated)));
    const ClockRecording::Reading reading = ClockRecording::read(destination);
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    QCOMPARE(reading.marks.size(), 30);
    for (int k = 0; k < reading.marks.size(); ++k) {
        // The recording's clock begins at second 0, so mark k of the cut must carry second 65 + k,
        // wrapped at the length of the clock. The first mark being 65 shows that the cut begins
        // where it should.
        QCOMPARE(reading.marks[k].second, (65 + k) % ClockRecording::clockSeconds);
        // A mark lies in the middle of its second, so the first is expected at 0.5 s of the cut
        // and the last at 29.5 s. The tolerance of 0.07 s would not hide a shift by a whole
        // second.
        QVERIFY2(std::fabs(reading.marks[k].at - (k + 0.5)) <= 0.07, qPrintable(QString::number(reading.marks[k].at)));
    }
}

// Every button of the window, the glyph buttons among them, has an Alt key of its own.
void TestFidelosPlayer::everyButtonHasItsOwnAltKey()
{
    // Gives one line for each fault found, so an empty list is a pass and a failure prints them
    // together.
    const QStringList faults = ShortcutCheck::Faults(window_.get());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(window_->JvSpeedButton1()->toolTip(), QStringLiteral("Retroceder 10 segundos (Alt+T)"));
    // Qt delivers shortcuts in the active window only, so the key press has to wait until the
    // window is active.
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    seekTo(65.4);
    // The focus is put in the start editor to show that the Alt key works while the user is typing
    // a time.
    window_->edTimeInicio()->setFocus();
    QTest::keyClick(window_->edTimeInicio(), Qt::Key_M, Qt::AltModifier);  // the end from the playing position
    QTRY_COMPARE(window_->edTimeFin()->time(), QTime(14, 1, 6));           // the click comes a moment after the key
}

void TestFidelosPlayer::cancelledSaveCutsNothing()
{
    typeTimes(window_.get(), QTime(14, 10, 0), QTime(14, 10, 30));
    // An empty file name stands for a cancelled save. Nothing may follow it, neither a cut nor a
    // message, and the button must be usable again.
    prompts_->answer(QString());
    window_->btnGenera()->click();
    QCOMPARE(prompts_->shown.size(), 1);
    QCOMPARE(prompts_->shown[0].kind, QStringLiteral("save"));
    QVERIFY(window_->btnGenera()->isEnabled());
    window_->SetStartSecond(1530);
}

void TestFidelosPlayer::recordingInASubfolder()
{
    const auto form = openWindow(nestedFile_, at(14, 0, 0), 10);
    // The window takes the folder two levels above the file as the root of the archive. Because of
    // the extra subfolder, that is the month folder itself here instead of Anidado.
    const QString monthFolder = nestedRoot_ + QStringLiteral("/2012 01");
    QCOMPARE(form->RecordingsRoot(), monthFolder + QLatin1Char('/'));
    // The start stands at 14:00:10 from second 10, so these times pass the checks and the failure
    // comes from the search for the recordings.
    form->edTimeFin()->setTime(QTime(14, 0, 20));
    const QString destination = folder(QStringLiteral("anidado")) + QStringLiteral("/spot.m4a");
    // Two answers are queued in the order of the prompts: the file name for the save box, then Yes
    // to the question whether to see the errors. The list itself is the third prompt.
    prompts_->answer(destination);
    prompts_->answer(Prompts::mrYes);
    form->btnGenera()->click();

    QCOMPARE(prompts_->shown.size(), 3);
    QCOMPARE(prompts_->shown[0].kind, QStringLiteral("save"));
    QCOMPARE(prompts_->shown[1].text, Question);
    const TestPrompts::Shown &list = prompts_->shown[2];
    QCOMPARE(list.caption, Caption);
    QCOMPARE(list.heading, Heading);
    // Error-list entries are sentence-cased, the path with them.
    const QString expected = QStringLiteral("- No se encuentra la ruta de los archivos de grabex (") + monthFolder
                             + QStringLiteral("/2012 01).\r\n");
    // Compared without regard to case, because the sentence-casing also alters letters within the
    // path. The month folder appears twice in it, since the search adds 2012 01 to a root that
    // already ends in it.
    QCOMPARE(list.text.toLower(), expected.toLower());
    QVERIFY(!QFileInfo::exists(destination));
}

void TestFidelosPlayer::recordingPastMidnight()
{
    const auto form = openWindow(nightFile_, at(23, 59, 30), 5);
    // 23:59:30 plus 40 s is 00:00:10 of the next day. The label shows that true end, although the
    // editors stop at midnight.
    QCOMPARE(form->lblHorarioLimite()->text(), QStringLiteral("Entre las 23:59:30 y las 00:00:10."));
    QCOMPARE(form->edTimeInicio()->time(), QTime(23, 59, 35));
    // The editors stay within the recording's first day: its last second is the latest end offered.
    QCOMPARE(form->edTimeFin()->maximumTime(), QTime(23, 59, 59));
    QCOMPARE(form->edTimeFin()->time(), QTime(23, 59, 59));
    // 39.5 rounds up to second 40, which is 00:00:10. This lies past the editor's maximum, so the
    // end does not move.
    form->NvkDXPlayer()->SetPosition(39.5);
    form->btnSetFin()->click();
    QCOMPARE(form->edTimeFin()->time(), QTime(23, 59, 59));

    const QString destination = folder(QStringLiteral("noche")) + QStringLiteral("/spot.m4a");
    prompts_->answer(destination);
    form->btnGenera()->click();
    QCOMPARE(prompts_->shown.size(), 2);
    QCOMPARE(prompts_->shown[0].text, QStringLiteral("20120131235935.m4a"));
    QCOMPARE(prompts_->shown[1].text, QStringLiteral("El fidelo fué generado exitosamente."));
    const double stated = ClockRecording::statedSeconds(destination);
    // From 23:59:35 to 23:59:59 is 24 s, so the part after midnight is not in the cut.
    QVERIFY2(std::fabs(stated - 24) <= 0.07, qPrintable(QString::number(stated)));
}

void TestFidelosPlayer::staysOpenWhileWorking_data()
{
    // The name of the control to use, as looked up with findChild. An empty name leaves the window
    // alone.
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("left alone: it closes at the end") << QString() << false;
    // From second 1 of a 3 s recording neither jump is possible (1 - 10 and 1 + 30 both fall
    // outside), but the click alone must count as use of the window.
    QTest::newRow("Retroceder 10 segundos") << QStringLiteral("JvSpeedButton1") << true;
    QTest::newRow("Adelantar 30 segundos, past the end") << QStringLiteral("JvSpeedButton2") << true;
    QTest::newRow("the start from the playing position") << QStringLiteral("btnSetinicio") << true;
    QTest::newRow("the end from the playing position") << QStringLiteral("btnSetFin") << true;
    QTest::newRow("a key in the start editor") << QStringLiteral("edTimeInicio") << true;
    QTest::newRow("a click in the end editor") << QStringLiteral("edTimeFin") << true;
    QTest::newRow("a click on the strip") << QStringLiteral("NvkAudioProgress") << true;
    // No answer is queued for this row, so the save box is cancelled and the recording plays on to
    // its end.
    QTest::newRow("Generar archivo, save cancelled (no answer)") << QStringLiteral("btnGenera") << true;
}

// Any use of the window's controls, not only Play, Pause and Stop, keeps it open at the end of the
// recording: a 3 s recording opened at its first second.
void TestFidelosPlayer::staysOpenWhileWorking()
{
    QFETCH(QString, control);
    QFETCH(bool, staysOpen);
    bool ended = false, stayedOpen = false;
    whenShown([&](TFrmAudioPlayer *form) {
        auto *fidelos = qobject_cast<TFrmFidelosPlayer *>(form);
        if (!control.isEmpty()) {
            auto *widget = fidelos->findChild<QWidget *>(control);
            QVERIFY(widget);
            if (control == QLatin1String("edTimeInicio"))
                QTest::keyClick(widget, Qt::Key_Down);
            else if (control == QLatin1String("NvkAudioProgress"))  // near its end: a seek to the last second
                QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() - 40, widget->height() / 2));
            else
                QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() / 2));
        }
        // Whatever control was used, the recording must still be playing, or its end would never
        // come and the test would wait for the guard.
        QVERIFY(fidelos->NvkDXPlayer()->IsPlaying());
        // After the window has handled the end of the recording: still open, or closed by itself.
        QObject::connect(fidelos->NvkDXPlayer(), &TNvkDXPlayer::OnStop, fidelos, [&, fidelos] {
            ended = true;
            // The check is posted, so the slots connected to the same signal have run by then. If
            // the window is destroyed first, Qt drops the posted call and stayedOpen keeps its
            // false.
            QMetaObject::invokeMethod(
                fidelos,
                [&, fidelos] {
                    stayedOpen = fidelos->isVisible();
                    // A window that stayed open has to be closed here, or PlayRecordingAt would
                    // not return.
                    fidelos->btnCancelar()->click();
                },
                Qt::QueuedConnection);
        });
    });
    // Opens at second 1 of 3, which leaves two seconds of playing for the step to use the control.
    QVERIFY(PlayRecordingAt(shortRoot_, -1, &AudioPlayerClass<TFrmFidelosPlayer>, moment(2012, 1, 31, 10, 0, 1)));
    QVERIFY(ended);
    QCOMPARE(stayedOpen, staysOpen);
}

void TestFidelosPlayer::goesOnAcrossTheHour_data()
{
    QTest::addColumn<bool>("working");
    QTest::newRow("left alone: on once, then it closes") << false;
    QTest::newRow("the user at work: it stays open") << true;
}

// A spot at 03:59:58: the window opens in the recording of 03:59:30 and, at its end two seconds later,
// goes on playing the one of 04:00:00 from its start, the clock going on and the editors keeping their
// times.
void TestFidelosPlayer::goesOnAcrossTheHour()
{
    QFETCH(bool, working);
    const QString next = hourFiles_[QStringLiteral("040000")];
    // Filled at the first OnPlay of the following recording. The position of -1 doubles as the
    // mark that this has not happened yet.
    struct {
        QString fileName, limits;
        QDateTime offset;
        double position = -1;
        QTime start;
        bool playing = false;
    } wentOn;
    bool endedInTheNext = false, stayedOpen = false;
    whenShown([&](TFrmAudioPlayer *form) {
        auto *fidelos = qobject_cast<TFrmFidelosPlayer *>(form);
        QCOMPARE(fidelos->FileName(), hourFiles_[QStringLiteral("035930")]);
        // One click is enough to count as work. It happens right after the opening at second 28,
        // and the start is rounded down, so the start editor is expected to keep 03:59:58 in this
        // row too.
        if (working)
            QTest::mouseClick(fidelos->btnSetinicio(), Qt::LeftButton);
        TNvkDXPlayer *player = fidelos->NvkDXPlayer();
        QObject::connect(player, &TNvkDXPlayer::OnPlay, fidelos, [&, fidelos, player] {
            // Ignores the playing of the first recording, and a later OnPlay of the second, which
            // would otherwise overwrite the position read at its start.
            if (fidelos->FileName() != next || wentOn.position >= 0)
                return;
            // playing is set to false for now and read in the posted call below, once the handling
            // of this signal is over.
            wentOn = {fidelos->FileName(),   fidelos->lblHorarioLimite()->text(), fidelos->GetTimeOffset(),
                      player->GetPosition(), fidelos->edTimeInicio()->time(),     false};
            // Once playing, the rest of the recording is skipped to its last two seconds.
            QMetaObject::invokeMethod(
                fidelos,
                [&, player] {
                    wentOn.playing = player->IsPlaying();
                    player->SetPosition(38);
                },
                Qt::QueuedConnection);
        });
        QObject::connect(player, &TNvkDXPlayer::OnStop, fidelos, [&, fidelos] {
            // The end of the first recording is not the one looked for: the window is to go on
            // from there, so the step must not close it.
            if (fidelos->FileName() != next)
                return;
            endedInTheNext = true;
            QMetaObject::invokeMethod(
                fidelos,
                [&, fidelos] {
                    stayedOpen = fidelos->isVisible();
                    fidelos->btnCancelar()->click();
                },
                Qt::QueuedConnection);
        });
    });
    QVERIFY(PlayRecordingAt(hourRoot_, -1, &AudioPlayerClass<TFrmFidelosPlayer>, at(3, 59, 58)));
    QCOMPARE(wentOn.fileName, next);
    QCOMPARE(wentOn.offset, at(4, 0, 0));
    QVERIFY2(wentOn.position >= 0 && wentOn.position < 0.5, qPrintable(QString::number(wentOn.position)));
    QVERIFY(wentOn.playing);
    // The limits now span both recordings, from the start of the first to 04:00:00 plus 40 s, so
    // that a spot can begin in one and end in the other.
    QCOMPARE(wentOn.limits, QStringLiteral("Entre las 03:59:30 y las 04:00:40."));
    QCOMPARE(wentOn.start, QTime(3, 59, 58));
    QVERIFY(endedInTheNext);
    QCOMPARE(stayedOpen, working);
}

void TestFidelosPlayer::jumpsAcrossRecordings_data()
{
    QTest::addColumn<QString>("fromFile");
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<QString>("toFile");
    QTest::addColumn<double>("to");
    QTest::addColumn<QString>("limits");
    const QString early = QStringLiteral("035900"), middle = QStringLiteral("035930"), late = QStringLiteral("040000");
    // What is missing is taken from the end of the recording before: 5 - 10 = -5, and 30 - 5 = 25.
    // The limits then reach from the start of that recording to the end of the one left.
    QTest::newRow("back 10 s from 5 s: the recording before")
        << middle << 5.0 << false << early << 25.0 << QStringLiteral("Entre las 03:59:00 y las 04:00:00.");
    QTest::newRow("back from the very start")
        << middle << 0.5 << false << early << 20.5 << QStringLiteral("Entre las 03:59:00 y las 04:00:00.");
    // 20 + 30 = 50, less the 30 s of this recording, is second 20 of the next. The row below works
    // the same way: 29.5 + 30 - 30 = 29.5.
    QTest::newRow("ahead 30 s from 20 s: the recording after")
        << middle << 20.0 << true << late << 20.0 << QStringLiteral("Entre las 03:59:30 y las 04:00:40.");
    QTest::newRow("ahead from the last second")
        << middle << 29.5 << true << late << 29.5 << QStringLiteral("Entre las 03:59:30 y las 04:00:40.");
    // Second 30 is the very end of this 30 s recording. It still counts as inside, so the window
    // does not change to the next one and the limits stay those of a single recording.
    QTest::newRow("ahead within the recording")
        << early << 0.0 << true << early << 30.0 << QStringLiteral("Entre las 03:59:00 y las 03:59:30.");
    QTest::newRow("back before the first recording: ignored")
        << early << 5.0 << false << early << 5.0 << QStringLiteral("Entre las 03:59:00 y las 03:59:30.");
    // 20 + 30 = 50 exceeds the 40 s of the last recording and none follows, so the position and
    // the limits stay as they are.
    QTest::newRow("ahead past the last recording: ignored")
        << late << 20.0 << true << late << 20.0 << QStringLiteral("Entre las 04:00:00 y las 04:00:40.");
}

void TestFidelosPlayer::jumpsAcrossRecordings()
{
    QFETCH(QString, fromFile);
    QFETCH(double, from);
    QFETCH(bool, ahead);
    QFETCH(QString, toFile);
    QFETCH(double, to);
    QFETCH(QString, limits);
    // The key is the start time itself: 035930 splits into 03, 59 and 30.
    const QDateTime start =
        moment(2012, 1, 31, fromFile.left(2).toInt(), fromFile.mid(2, 2).toInt(), fromFile.right(2).toInt());
    const auto form = openWindow(hourFiles_[fromFile], start, 1);
    // Set to the earliest time allowed before the jump. A jump back lowers that limit by 30 s, and
    // the start must nevertheless keep the time it had.
    form->edTimeInicio()->setTime(form->edTimeInicio()->minimumTime());
    const QTime startTyped = form->edTimeInicio()->time();
    form->NvkDXPlayer()->SetPosition(from);
    QTest::mouseClick(ahead ? form->JvSpeedButton2() : form->JvSpeedButton1(), Qt::LeftButton);

    QCOMPARE(form->FileName(), hourFiles_[toFile]);
    QCOMPARE(form->GetTimeOffset(),
             moment(2012, 1, 31, toFile.left(2).toInt(), toFile.mid(2, 2).toInt(), toFile.right(2).toInt()));
    const double now = form->NvkDXPlayer()->GetPosition();
    QVERIFY2(std::fabs(now - to) < 0.0005, qPrintable(QString::number(now, 'f', 6)));
    // The window was opened without playing, and changing to another recording must not start it.
    QVERIFY(!form->NvkDXPlayer()->IsPlaying());
    QCOMPARE(form->lblHorarioLimite()->text(), limits);
    QCOMPARE(form->edTimeInicio()->time(), startTyped);  // what the user set stays
}

void TestFidelosPlayer::cutsAcrossRecordings_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QDateTime>("fileStart");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QString>("limits");
    QTest::addColumn<QString>("proposed");
    // The clock second at which the cut must begin: the recording of 03:59:30 begins at 30, so
    // second 20 of it is 50. The midnight recording begins at 0, which gives 20.
    QTest::addColumn<int>("firstClockSecond");
    // Start taken at second 20 of the first recording; a jump of 30 s into the next one; the end taken
    // at its second 5.4 (rounded up).
    QTest::newRow("across the hour") << hourRoot_ << hourFiles_[QStringLiteral("035930")] << at(3, 59, 30)
                                     << QTime(3, 59, 50) << QTime(4, 0, 6)
                                     << QStringLiteral("Entre las 03:59:30 y las 04:00:40.")
                                     << QStringLiteral("20120131035950.m4a") << 50;
    // The first recording lies in the folder of January and the second in that of February. The
    // proposed name carries the date of the start, 31 January, although the spot ends on 1
    // February.
    QTest::newRow("across midnight, into the next month's folder")
        << midnightRoot_ << midnightRoot_ + QStringLiteral("/2012 01/20120131_235930.m4a") << at(23, 59, 30)
        << QTime(23, 59, 50) << QTime(0, 0, 6) << QStringLiteral("Entre las 23:59:30 y las 00:00:20.")
        << QStringLiteral("20120131235950.m4a") << 20;
}

void TestFidelosPlayer::cutsAcrossRecordings()
{
    QFETCH(QString, root);
    QFETCH(QString, file);
    QFETCH(QDateTime, fileStart);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QString, limits);
    QFETCH(QString, proposed);
    QFETCH(int, firstClockSecond);
    const auto form = openWindow(file, fileStart, 5);
    form->NvkDXPlayer()->SetPosition(20);
    QTest::mouseClick(form->btnSetinicio(), Qt::LeftButton);
    // From second 20 the jump leads 30 s ahead, to second 20 of the following recording. The start
    // taken before it has to survive the change of file.
    QTest::mouseClick(form->JvSpeedButton2(), Qt::LeftButton);
    QVERIFY(form->FileName() != file);
    // 5.4 rounds up to 6, which is counted from the start of the second recording: 04:00:06, or
    // 00:00:06 after midnight.
    form->NvkDXPlayer()->SetPosition(5.4);
    QTest::mouseClick(form->btnSetFin(), Qt::LeftButton);
    QCOMPARE(form->edTimeInicio()->time(), start);
    QCOMPARE(form->edTimeFin()->time(), end);
    QCOMPARE(form->lblHorarioLimite()->text(), limits);

    const QString destination = folder(QStringLiteral("cruces")) + QLatin1Char('/') + proposed;
    prompts_->answer(destination);
    QTest::mouseClick(form->btnGenera(), Qt::LeftButton);
    QCOMPARE(prompts_->shown.size(), 2);
    QCOMPARE(prompts_->shown[0].text, proposed);
    QCOMPARE(prompts_->shown[1].text, QStringLiteral("El fidelo fué generado exitosamente."));

    // The chosen seconds of both recordings, joined: the clock runs on across the join.
    const int seconds = start.secsTo(end) + (end < start ? 86400 : 0);
    const ClockRecording::Reading reading = ClockRecording::read(destination);
    QVERIFY2(reading.error.isEmpty(), qPrintable(reading.error));
    QCOMPARE(reading.marks.size(), seconds);
    // Ten seconds come from the first recording and six from the second. Across the hour the count
    // must run from 50 to 65 without a gap or a repeated second at the join.
    for (int k = 0; k < reading.marks.size(); ++k)
        QCOMPARE(reading.marks[k].second, (firstClockSecond + k) % ClockRecording::clockSeconds);
}

// Creates the QApplication the windows need and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFidelosPlayer)
#include "test_FidelosPlayer.moc"

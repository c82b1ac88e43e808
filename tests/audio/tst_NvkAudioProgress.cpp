// TNvkAudioProgress: geometry, captions, waveform reduction, painting (rendered to an image) and seeking
// by mouse with a linked player on a real file.

#include "audio/NvkDXPlayer.h"
#include "common/AudioFixtures.h"
#include "common/WidgetImage.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Silver and lime are what the strip paints without being told. The level background is set by the
// test and differs from silver, so the meter area can be told from the progress area.
const QColor kSilver(192, 192, 192), kLime(0, 255, 0), kLevelBackground(210, 210, 210);

}  // namespace

// Each test builds its own strip, so no setting carries over, and reads the result either from the
// getters or from pixels of a rendered image. owner_ is the widget that the players need as owner;
// dir_ keeps the one-minute tone for all rows of clicksSeek.
class TestNvkAudioProgress : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QWidget owner_;

private Q_SLOTS:
    void defaults()
    {
        TNvkAudioProgress strip;
        QCOMPARE(strip.TimeleftStyle(), tsShowRemaining);
        QVERIFY(strip.AllowChangePosition());
        QCOMPARE(strip.ChangePositionShiftButtons(), Qt::KeyboardModifiers(Qt::ControlModifier));
        QCOMPARE(strip.Style(), asMulti);
        QCOMPARE(strip.VisibleElements(), veIntro | veCue | veTimeLeft | veIntroTimeLeft);
        QCOMPARE(strip.MidLevelPercent(), 10);
        QCOMPARE(strip.FadeTimeMS(), 3000);
        QVERIFY(strip.PaintFadeTime());
        QVERIFY(!strip.ShowAudioLevel());
        // A negative fade time is stored as 0 and not refused.
        strip.SetFadeTimeMS(-4);
        QCOMPARE(strip.FadeTimeMS(), 0);
    }

    void metersAtTheRightEdge()
    {
        TNvkAudioProgress strip;
        strip.resize(353, 44);
        strip.SetVisibleElements(veLevels);
        strip.SetLevelBackgroundColor(kLevelBackground);
        strip.SetPaintFadeTime(false);
        // With the levels visible, 28 of the 353 pixels go to the meters and 325 remain for
        // progress.
        QCOMPARE(strip.ProgressWidth(), 325);
        const QImage image = renderWidget(strip);
        // Level area background from 326; meters framed in black at 329..338 and 341..350.
        QCOMPARE(colorAt(image, 326, 20), kLevelBackground);
        QCOMPARE(colorAt(image, 328, 20), kLevelBackground);
        // Pixels on both sides of each frame edge are read, which pins position and width: each
        // meter is 10 wide, with two background pixels between them.
        QCOMPARE(colorAt(image, 329, 20), QColor(Qt::black));
        QCOMPARE(colorAt(image, 338, 20), QColor(Qt::black));
        QCOMPARE(colorAt(image, 339, 20), kLevelBackground);
        QCOMPARE(colorAt(image, 340, 20), kLevelBackground);
        QCOMPARE(colorAt(image, 341, 20), QColor(Qt::black));
        QCOMPARE(colorAt(image, 350, 20), QColor(Qt::black));
        QCOMPARE(colorAt(image, 351, 20), kLevelBackground);
        // Unlit meters are dark: low zone dark lime at the bottom.
        QCOMPARE(colorAt(image, 333, 42), QColor(0, 127, 0));
        strip.SetLeftLevel(90);
        strip.SetRightLevel(120);  // clamped
        // 90 is the top of the meter scale, so 120 is stored as 90. The cast is needed because
        // QCOMPARE wants the same type on both sides.
        QCOMPARE(strip.RightLevel(), short(90));
        const QImage lit = renderWidget(strip);
        // At full level the whole height is lit: red in the top zone of the left meter, lime at
        // the bottom of the right one.
        QCOMPARE(colorAt(lit, 333, 1), QColor(255, 0, 0));
        QCOMPARE(colorAt(lit, 345, 42), kLime);
    }

    void geometryWithoutDuration()
    {
        TNvkAudioProgress strip;
        strip.resize(204, 40);
        strip.SetPosition(5);
        // With a duration of 0 there is no scale to turn seconds into pixels, so a position of 5
        // maps to 0 and gives neither a caption nor a bar.
        QCOMPARE(strip.SecondsToX(5), 0);
        QCOMPARE(strip.TimeCaption(), QString());
        const QImage image = renderWidget(strip);
        QCOMPARE(colorAt(image, 10, 3), kSilver);  // no bar
    }

    void progressBar()
    {
        TNvkAudioProgress strip;
        strip.resize(204, 40);
        // Captions and the fade marker are switched off so that they cannot cover the pixels read
        // below.
        strip.SetVisibleElements(0);
        strip.SetPaintFadeTime(false);
        strip.SetDuration(100);
        strip.SetPosition(50);
        // The border takes 2 pixels on each side, leaving 200 of the 204 for 100 seconds: 2 + 50 ×
        // 200 / 100 = 102. The bar fills x 2 to 101, and 102 is the first pixel after it.
        QCOMPARE(strip.SecondsToX(50), 102);
        QCOMPARE(strip.ProgressRight(), 102);
        const QImage image = renderWidget(strip);
        QCOMPARE(colorAt(image, 2, 2), kLime);
        QCOMPARE(colorAt(image, 101, 37), kLime);
        QCOMPARE(colorAt(image, 102, 20), kSilver);
        QCOMPARE(colorAt(image, 50, 38), QColor(212, 208, 200));  // inside the sunken edge
        // Without the 3D look the border shrinks to one black line, so the bar begins at pixel 1
        // and not at 2.
        strip.SetCtl3D(false);
        const QImage flat = renderWidget(strip);
        QCOMPARE(colorAt(flat, 1, 1), kLime);
        QCOMPARE(colorAt(flat, 0, 20), QColor(Qt::black));
    }

    void cueAndIntroZones()
    {
        TNvkAudioProgress strip;
        strip.resize(204, 40);
        strip.SetPaintFadeTime(false);
        // Intro and cue are measured from opposite ends: the intro from the start of the strip,
        // the cue back from its end.
        strip.SetVisibleElements(veIntro | veCue);
        strip.SetIntroColor(Qt::cyan);
        strip.SetCueColor(Qt::darkRed);
        strip.SetDuration(100);
        strip.SetIntro(10);  // x = 22
        // The 52 is SecondsToX(25), 2 + 25 × 200 / 100; the zone runs from x 150 to 201, up to the
        // right border.
        strip.SetCue(25);    // left edge 204 − 52 − 2 = 150
        const QImage image = renderWidget(strip);
        QCOMPARE(colorAt(image, 21, 20), QColor(Qt::cyan));
        QCOMPARE(colorAt(image, 22, 20), kSilver);
        QCOMPARE(colorAt(image, 149, 20), kSilver);
        QCOMPARE(colorAt(image, 150, 20), QColor(Qt::darkRed));
        QCOMPARE(colorAt(image, 201, 20), QColor(Qt::darkRed));
        strip.SetPaintFadeTime(true);
        strip.SetFadeColor(Qt::blue);
        const QImage fade = renderWidget(strip);
        QCOMPARE(colorAt(fade, 150, 2), QColor(Qt::blue));  // the fade marker leaves the cue's left edge
    }

    // Each row sets a style, an optional clock offset, a duration and a position. An invalid QTime
    // stands for no offset, and then the caption counts from 00:00:00.
    void captions_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QTime>("offset");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("position");
        QTest::addColumn<QString>("caption");
        // 14:00 plus 90.25 seconds is 14:01:30.25; the caption has one decimal, and the hundredths
        // are dropped and not rounded up to .3.
        QTest::newRow("played with a clock offset")
            << int(tsShowPlayed) << QTime(14, 0) << 3600.0 << 90.25 << "14:01:30.2";
        QTest::newRow("remaining at the start") << int(tsShowRemaining) << QTime() << 65.0 << 0.0 << "00:01:05.0";
        // With nothing remaining the caption is empty and not 00:00:00.0.
        QTest::newRow("remaining at the end") << int(tsShowRemaining) << QTime() << 65.0 << 65.0 << "";
        QTest::newRow("played without offset") << int(tsShowPlayed) << QTime() << 65.0 << 3.04 << "00:00:03.0";
    }
    void captions()
    {
        QFETCH(int, style);
        QFETCH(QTime, offset);
        QFETCH(double, duration);
        QFETCH(double, position);
        TNvkAudioProgress strip;
        strip.SetTimeleftStyle(TTimeleftStyle(style));
        // The offset is a full date and time in UTC, so the time zone of the machine cannot shift
        // the hour in the caption.
        if (offset.isValid())
            strip.SetTimeleftOffset(QDateTime(QDate(2024, 1, 5), offset, Qt::UTC));
        strip.SetDuration(duration);
        strip.SetPosition(position);
        QTEST(strip.TimeCaption(), "caption");
    }

    void cueAndIntroCaptions()
    {
        TNvkAudioProgress strip;
        strip.SetDuration(60);
        strip.SetCue(3.456);
        // The cue caption has two decimals, cut and not rounded: 3.456 becomes 03.45.
        QCOMPARE(strip.CueCaption(), QStringLiteral("00:03.45"));
        strip.SetIntro(12.5);
        strip.SetPosition(2.25);
        // The intro time left is the intro less the position, 12.5 − 2.25 = 10.25; its caption has
        // one decimal.
        QCOMPARE(strip.IntroTimeLeft(), 10.25);
        QCOMPARE(strip.IntroCaption(), QStringLiteral("00:10.2"));
        // Past the end of the intro the time left stays at 0 and does not become −0.5, and the
        // caption disappears.
        strip.SetPosition(13);
        QCOMPARE(strip.IntroTimeLeft(), 0.0);
        QCOMPARE(strip.IntroCaption(), QString());
    }

    void waveReduction()
    {
        TNvkAudioProgress strip;
        strip.resize(400, 40);
        QVector<int> samples;
        for (int i = 0; i < 2000; ++i)
            samples << i;
        samples[7] = -50;
        TIntegerList list;
        list.Assign(samples);
        strip.SetWaveSamples(list);
        // Called directly, as this test paints nothing. The 2000 samples are spread over 400
        // columns, 5 to each, and the groups start at sample 1: column 398 covers 1991 to 1995. On
        // this rising ramp the value kept is the last and highest of its group.
        strip.RebuildDisplaySamples();
        const QVector<int> &columns = strip.DisplaySamples();
        QCOMPARE(columns.size(), 400);
        QCOMPARE(columns.at(0), 5);   // samples 1..5
        QCOMPARE(columns.at(1), 10);  // samples 6..10 (the negative one counts as 0)
        QCOMPARE(columns.at(398), 1995);
        QCOMPARE(columns.at(399), 1999);  // the last column takes 4: 1996..1999
        QCOMPARE(list.Max(), 1999);
        TIntegerList negative;
        negative.Add(-3);
        // The maximum does not go below 0, even when the list holds nothing but negative values.
        QCOMPARE(negative.Max(), 0);
    }

    void wavePainting()
    {
        TNvkAudioProgress strip;
        strip.resize(200, 40);
        strip.SetVisibleElements(0);
        strip.SetPaintFadeTime(false);
        strip.SetShowWave(true);
        TIntegerList list;
        // 400 samples on 200 columns make two per column, so the loud part begins near column 100.
        // Columns 50 and 150 lie well inside the quiet and the loud half.
        QVector<int> samples(400, 0);
        for (int i = 200; i < 400; ++i)
            samples[i] = 1000;  // second half loud
        list.Assign(samples);
        strip.SetWaveSamples(list);
        const QImage image = renderWidget(strip);
        // Loud columns reach half the height: rows 21..39 of column 150 (the border overpaints 38, 39).
        QCOMPARE(colorAt(image, 150, 21), QColor(Qt::blue));
        QCOMPARE(colorAt(image, 150, 20), kSilver);
        QCOMPARE(colorAt(image, 50, 30), kSilver);
    }

    void clicksSeek_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("required");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<double>("expected");
        // 204 wide: x 100 is 100 × 60 / 200 = 30 s; the right button goes half a second before the cue (3 s).
        QTest::newRow("left") << int(Qt::LeftButton) << 0 << 0 << false << 30.0;
        // The cue is 3 seconds before the end of the 60, and half a second more gives 56.5. The
        // place of the click plays no part in the result.
        QTest::newRow("right") << int(Qt::RightButton) << 0 << 0 << false << 56.5;
        // A handler that sets the flag keeps the strip from seeking, so the position stays at the
        // 10 set beforehand.
        QTest::newRow("handled") << int(Qt::LeftButton) << 0 << 0 << true << 10.0;
        QTest::newRow("ctrl missing") << int(Qt::LeftButton) << 0 << int(Qt::ControlModifier) << false << 10.0;
        QTest::newRow("ctrl held") << int(Qt::LeftButton) << int(Qt::ControlModifier) << int(Qt::ControlModifier)
                                   << false << 30.0;
        // The middle button raises the question like the others, but the player is not moved.
        QTest::newRow("middle") << int(Qt::MiddleButton) << 0 << 0 << false << 10.0;
    }
    void clicksSeek()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(int, required);
        QFETCH(bool, handled);
        QFETCH(double, expected);
        const QString file = dir_.filePath(QStringLiteral("sixty.m4a"));
        // The first row makes the file and the later rows reuse it.
        if (!QFile::exists(file)) {
            AudioFixtures::Tone t;
            t.seconds = 60;
            QVERIFY(AudioFixtures::makeTone(file, t));
        }
        TNvkDXPlayer player(&owner_);
        // The automatic cue search would set a cue of its own in place of the 3 seconds that the
        // right button row counts on.
        player.SetAutoCue(false);
        TNvkAudioProgress strip;
        strip.resize(204, 40);
        strip.SetPlayer(&player);
        // Linking from the strip's side also sets the player's side.
        QCOMPARE(player.AudioProgress(), &strip);
        strip.SetChangePositionShiftButtons(Qt::KeyboardModifiers(required));
        player.LoadFile(file);
        player.SetCue(3);
        player.SetPosition(10);
        // Nothing is playing, so the test gives the strip its duration and position itself;
        // without a duration a click could not be turned into seconds.
        strip.SetDuration(player.GetDuration());
        strip.SetPosition(10);
        QList<QVariantList> asked;
        // The handler receives the current position, the place clicked and the duration before any
        // seek, and answers through the last argument, a reference.
        connect(&strip, &TNvkAudioProgress::OnClickToPosition, this,
                [&](double current, double next, double duration, Qt::MouseButton b, bool &h) {
                    asked << QVariantList{current, next, duration, int(b)};
                    h = handled;
                });
        int downs = 0;
        connect(&strip, &TNvkAudioProgress::OnMouseDown, this, [&] { ++downs; });
        // The press alone has to do the seek, as no release follows.
        QTest::mousePress(&strip, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), QPoint(100, 20));
        QCOMPARE(player.GetPosition(), expected);
        // The mouse signal comes in every row, also where a missing modifier keeps the strip from
        // asking.
        QCOMPARE(downs, 1);
        // With nothing required the test is always true. The second value is 30 for every button,
        // even the right one, because the handler is told where the click fell and not where the
        // player ends up.
        if ((modifiers & required) == required)
            QCOMPARE(asked, (QList<QVariantList>{{10.0, 30.0, 60.0, button}}));
        else
            QVERIFY(asked.isEmpty());
    }

    // Covers both orders of destruction: first the player goes while the strip lives on, then the
    // strip goes while the player lives on. The survivor must be left with a null pointer and not
    // one to a deleted object.
    void unlinkingClearsBothSides()
    {
        auto player = std::make_unique<TNvkDXPlayer>(&owner_);
        TNvkAudioProgress strip;
        // Linked from the player's side this time, which sets the strip's side too.
        player->SetAudioProgress(&strip);
        QCOMPARE(strip.Player(), player.get());
        player.reset();
        QCOMPARE(strip.Player(), nullptr);
        auto other = std::make_unique<TNvkAudioProgress>();
        TNvkDXPlayer p(&owner_);
        other->SetPlayer(&p);
        other.reset();
        QCOMPARE(p.AudioProgress(), nullptr);
    }
};

QTEST_MAIN(TestNvkAudioProgress)
#include "tst_NvkAudioProgress.moc"

/*
 * Builds a modal window that plays one audio file, tying a player object to a progress strip and
 * three glyph buttons. ShowAudioPlayer drives it in a fixed order: device, file, strip settings,
 * start position, play, then the modal loop. Two flags decide what a stop does. FUserTouched,
 * raised by the event filter and the buttons, keeps the window open; FPlayedToEnd, raised by the
 * player's end signal, is used up by the next stop, where a derived class may go on with more
 * audio.
 */
#include "audio/AudioPlayerFrm.h"

#include "audio/NvkDXPlayer.h"
#include "core/ActionHandler.h"
#include "forms/CoolPanel.h"
#include "forms/GlyphButtonKey.h"
#include "platform/Prompts.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <utility>

namespace {

// Places inside pnlMain (392 × 126 at design size): the strip is anchored on all sides, the buttons to
// the left and bottom.
constexpr int kLeft = 24;
constexpr int kStripTop = 31;
constexpr int kStripRightGap = 15;     // 392 − 24 − 353
constexpr int kStripBottomGap = 51;    // 126 − 31 − 44
// Measured from the top of the buttons: at 81 in a panel 126 high, buttons of 25 leave 20 pixels
// free below them.
constexpr int kButtonsBottomGap = 45;  // 126 − 81
constexpr int kButtonSize = 25;

// Pointer moves, releases and focus changes are left out, so merely passing the mouse over the
// window does not keep it open.
bool IsUserInput(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::KeyPress
           || type == QEvent::Wheel;
}

QToolButton *glyphButton(const QString &name, QStyle::StandardPixmap glyph, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setFixedSize(kButtonSize, kButtonSize);
    return button;
}

}  // namespace

TFrmAudioPlayer::TFrmAudioPlayer(Creation creation, QWidget *Owner)
    : TFrmOKCancel(creation, Owner),
      lblFileName_(new QLabel(pnlMain())),
      btnPlay_(glyphButton(QStringLiteral("btnPlay"), QStyle::SP_MediaPlay, pnlMain())),
      btnPause_(glyphButton(QStringLiteral("btnPause"), QStyle::SP_MediaPause, pnlMain())),
      btnStop_(glyphButton(QStringLiteral("btnStop"), QStyle::SP_MediaStop, pnlMain())),
      NvkAudioProgress_(new TNvkAudioProgress(pnlMain())),
      NvkDXPlayer_(new TNvkDXPlayer(this))
{
    setObjectName(QStringLiteral("FrmAudioPlayer"));
    setWindowTitle(QStringLiteral("Audio player"));
    resize(392, 167);

    QFont bold(QStringLiteral("Tahoma"), 8, QFont::Bold);
    bold.setStyleHint(QFont::SansSerif);
    lblFileName_->setObjectName(QStringLiteral("lblFileName"));
    lblFileName_->setText(QStringLiteral("Archivo:"));
    lblFileName_->setFont(bold);
    QPalette grey = lblFileName_->palette();
    grey.setColor(QPalette::Window, QColor(210, 210, 210));  // 13816530
    lblFileName_->setPalette(grey);
    // Without this the label would not paint the Window colour set above.
    lblFileName_->setAutoFillBackground(true);

    TNvkAudioProgress *strip = NvkAudioProgress_;
    strip->setObjectName(QStringLiteral("NvkAudioProgress"));
    strip->SetTimeleftStyle(tsShowRemaining);
    strip->SetAllowChangePosition(true);
    strip->SetChangePositionShiftButtons(Qt::NoModifier);
    strip->SetStyle(asSingle);
    strip->SetVisibleElements(veIntro | veCue | veTimeLeft | veIntroTimeLeft);
    strip->SetColor(QColor(192, 192, 192));
    strip->SetCueColor(QColor(192, 192, 192));
    strip->SetIntroColor(QColor(192, 192, 192));
    strip->SetProgressColor(QColor(0, 255, 0));
    strip->setFont(bold);
    strip->SetLevelBackgroundColor(QColor(210, 210, 210));
    strip->SetMaxLevelValue(90);
    strip->SetMinLevelValue(0);
    strip->SetHiLevelColor(Qt::red);
    strip->SetMidLevelColor(Qt::yellow);
    strip->SetLowLevelColor(QColor(0, 255, 0));
    strip->SetHiLevelPercent(25);
    strip->SetMidLevelPercent(10);
    strip->SetLevelsWidth(10);
    strip->SetShowWave(false);
    strip->SetLevelBorder(true);
    strip->SetWaveColor(Qt::blue);
    strip->SetFadeTimeMS(3000);
    strip->SetPaintFadeTime(false);
    strip->SetPaintCueIn(false);
    strip->SetCueInColor(Qt::red);
    strip->SetFadeColor(Qt::red);

    TNvkDXPlayer *player = NvkDXPlayer_;
    player->setObjectName(QStringLiteral("NvkDXPlayer"));
    // Only a starting value: ShowAudioPlayer sets its caller's device before it loads the file.
    player->SetAudioDeviceIndex(1);
    player->SetAutoCue(true);
    player->SetCueLevel(4000);
    player->SetDecodeFileName(true);
    player->SetVolume(100);
    player->SetLoop(false);
    player->SetAutoGetWave(false);
    player->SetClearProgressItems(cpAll);
    player->SetFadeTimeMS(3000);
    player->SetCueInEnabled(false);
    player->SetPlayerNumber(-1);
    strip->SetPlayer(player);

    GiveAltKey(btnPlay_, Qt::Key_R, QStringLiteral("Reproducir"));
    GiveAltKey(btnPause_, Qt::Key_P, QStringLiteral("Pausa"));
    GiveAltKey(btnStop_, Qt::Key_D, QStringLiteral("Detener"));
    connectAction(btnPlay_, &QToolButton::clicked, this, &TFrmAudioPlayer::btnPlayClick);
    connectAction(btnPause_, &QToolButton::clicked, this, &TFrmAudioPlayer::btnPauseClick);
    connectAction(btnStop_, &QToolButton::clicked, this, &TFrmAudioPlayer::btnStopClick);
    // OnEnded has to arrive before the OnStop of the same end, because NvkDXPlayerStop reads this
    // flag to tell an end from other stops.
    connect(player, &TNvkDXPlayer::OnEnded, this, [this] { FPlayedToEnd = true; });
    connect(player, &TNvkDXPlayer::OnStop, this, &TFrmAudioPlayer::NvkDXPlayerStop);
    connect(player, &TNvkDXPlayer::OnOutputError, this, &TFrmAudioPlayer::NvkDXPlayerOutputError);

    // The resize above came before this filter was installed, so the first layout is done by hand;
    // later ones follow the panel's Resize events.
    pnlMain()->installEventFilter(this);
    PlaceControls();
}

TFrmAudioPlayer::~TFrmAudioPlayer()
{
    // The player stops (and tells) while the window is still whole; its stop no longer closes anything.
    disconnect(NvkDXPlayer_, nullptr, this, nullptr);
    // As a child of the form it would otherwise be deleted by a Qt base destructor, after this
    // class's part is gone. Deleting it here also takes it off the list of children, so it is not
    // deleted twice.
    delete NvkDXPlayer_;
}

void TFrmAudioPlayer::FormCreate()
{
    TFrmOKCancel::FormCreate();
    btnAceptar()->hide();
    actCancel()->setText(QStringLiteral("&Cerrar"));
    // Drops any input the filter noted during set-up, so that the window can still close by
    // itself.
    FUserTouched = false;
}

void TFrmAudioPlayer::PlaceControls()
{
    const QSize area = pnlMain()->size();
    lblFileName_->move(kLeft, 12);
    lblFileName_->adjustSize();
    // The limits at 0 keep a small panel from giving a negative size: at 70 high, 70 − 31 − 51 =
    // −12 becomes 0.
    NvkAudioProgress_->setGeometry(kLeft, kStripTop, std::max(0, area.width() - kLeft - kStripRightGap),
                                   std::max(0, area.height() - kStripTop - kStripBottomGap));
    const int buttonsTop = area.height() - kButtonsBottomGap;
    btnPlay_->move(24, buttonsTop);
    btnPause_->move(59, buttonsTop);
    btnStop_->move(87, buttonsTop);
}

bool TFrmAudioPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlMain() && event->type() == QEvent::Resize)
        PlaceControls();
    // The base form watches every control of the window: any use of one is the user at work.
    if (IsUserInput(event->type()))
        FUserTouched = true;
    return TFrmOKCancel::eventFilter(watched, event);
}

bool TFrmAudioPlayer::ContinueAfterEnd() { return false; }

void TFrmAudioPlayer::OpenFile(const QString &FileName)
{
    FFileName = FileName;
    lblFileName_->setText(QFileInfo(FileName).fileName());
    lblFileName_->setToolTip(FileName);
    lblFileName_->adjustSize();
    NvkDXPlayer_->LoadFile(FileName);
}

void TFrmAudioPlayer::SetTimeOffset(const QDateTime &Value) { NvkAudioProgress_->SetTimeleftOffset(Value); }

QDateTime TFrmAudioPlayer::GetTimeOffset() const { return NvkAudioProgress_->TimeleftOffset(); }

void TFrmAudioPlayer::SetStartSecond(qint64 Value)
{
    FStartSecond = Value;
    NvkDXPlayer_->SetPosition(double(Value));
}

void TFrmAudioPlayer::SetAudioDevice(int Value) { NvkDXPlayer_->SetAudioDeviceIndex(Value); }

void TFrmAudioPlayer::btnPlayClick()
{
    FUserTouched = true;
    NvkDXPlayer_->Play();
}

void TFrmAudioPlayer::btnPauseClick()
{
    FUserTouched = true;
    // Does nothing without a stream or when stopped. A paused player passes too, so a second press
    // calls Pause() again.
    if (NvkDXPlayer_->HasStream() && (NvkDXPlayer_->IsPaused() || NvkDXPlayer_->IsPlaying()))
        NvkDXPlayer_->Pause();
}

void TFrmAudioPlayer::btnStopClick()
{
    // Set before Stop(), whose OnStop could otherwise find the window untouched and close it.
    FUserTouched = true;
    NvkDXPlayer_->Stop();
}

void TFrmAudioPlayer::NvkDXPlayerStop()
{
    // The exchange clears the flag as it reads it, so a later press of Stop is not taken for the
    // end of the audio. ContinueAfterEnd() is asked only after a real end, and its true skips the
    // close below, touched or not.
    if (std::exchange(FPlayedToEnd, false) && ContinueAfterEnd())
        return;
    if (!FUserTouched)
        close();
}

// Told before the stop that follows, so the message shows while the window is still open.
void TFrmAudioPlayer::NvkDXPlayerOutputError() { Prompts::showError(NvkDXPlayer_->Error()); }

void ShowAudioPlayer(TAudioPlayerClass FormClass, const QString &FileName, int AudioDevice, qint64 StartSecond,
                     TTimeleftStyle TimeStyle, const QDateTime &TimeOffset)
{
    // An empty FormClass falls back to the plain player. This pointer owns the window, which is
    // destroyed on return, once exec() has ended.
    const std::unique_ptr<TFrmAudioPlayer> form = FormClass ? FormClass() : AudioPlayerClass<TFrmAudioPlayer>();
    form->SetAudioDevice(AudioDevice);
    form->OpenFile(FileName);
    form->NvkAudioProgress()->SetTimeleftStyle(TimeStyle);
    form->SetTimeOffset(TimeOffset);
    // Seeks the player, so it comes after the file is loaded and before Play().
    form->SetStartSecond(StartSecond);
    form->NvkDXPlayer()->Play();
    form->exec();
}

/*
 * Plays one audio file at a time through an engine stream and pushes its state to an attached
 * strip and two level meters. LoadFile opens the stream and hooks up callbacks for its end and for
 * a lost output, and may start two background workers, one that finds the cue and one that samples
 * the waveform. Play, Pause and Halt drive the stream, while a timer feeds position and levels to
 * the display. FStream is 0 whenever no file is open, so methods test it before calling the
 * engine. Callbacks and worker results can arrive late, so they check that the player still exists
 * before touching it.
 */
#include "audio/NvkDXPlayer.h"

#include "audio/LevelZones.h"
#include "audio/ObtenerMuestrasThread.h"
#include "platform/AudioEngine.h"
#include "platform/AudioFileErrors.h"
#include "platform/Errors.h"
#include "platform/UserInterfaceThread.h"

#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

using namespace AudioEngine;

namespace {

// About 30 updates a second for position and levels.
constexpr int kPositionTimerMs = 33;
constexpr int kOutputFrequency = 44100;

// Asks a worker thread to end without delivering, and forgets it.
void EndWorker(TDecodeThread::Terminated &Flag)
{
    if (Flag) {
        Flag->store(true);
        Flag.reset();
    }
}

}  // namespace

TNvkDXPlayer::TNvkDXPlayer(QObject *owner) : QObject(owner)
{
    assertUserInterfaceThread();
    FTimer.setInterval(kPositionTimerMs);
    connect(&FTimer, &QTimer::timeout, this, &TNvkDXPlayer::PositionTimerTick);
}

TNvkDXPlayer::~TNvkDXPlayer()
{
    // Stopping comes first because it emits OnStop and resets the strip, which needs the stream
    // and the display still attached. A paused player does not count as playing and emits nothing
    // here.
    if (IsPlaying())
        Stop();
    FTimer.stop();
    EndCueSearch();
    EndWaveSampling();
    if (FStream)
        StreamFree(FStream);
    // The strip's SetPlayer calls back into SetAudioProgress, so both pointers are cleared.
    if (FAudioProgress && FAudioProgress->Player() == this)
        FAudioProgress->SetPlayer(nullptr);
}

int TNvkDXPlayer::ScaleLevel(int Value)
{
    // The logarithm of 0 is minus infinity, so silence is handled apart.
    if (Value == 0)
        return 0;
    // Decibels below full scale, shifted up by 90: 32768 gives 90, 16384 gives -6 + 90 = 84 and 1
    // gives 0, which matches the strip's default range of 0 to 90.
    return Nearest(20.0 * std::log10(Value / 32768.0)) + 90;
}

// Splits a name at its first two dashes: "101 - Band - Song.mp3" gives code 101, performer Band
// and title Song. With one dash, as in "Band - Song.mp3", the first part becomes both code and
// performer; with none, all three get the whole name. Further dashes stay in the title.
void TNvkDXPlayer::DecodificaNombre(const QString &AFileName, QString &Code, QString &Performer, QString &Title)
{
    const QString name = QFileInfo(AFileName).completeBaseName();
    const int dash = name.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        Code = Performer = Title = name;
        return;
    }
    const QString before = name.left(dash).trimmed();
    const QString after = name.mid(dash + 1).trimmed();
    const int second = after.indexOf(QLatin1Char('-'));
    if (second >= 0) {
        Performer = after.left(second).trimmed();
        Title = after.mid(second + 1).trimmed();
    } else {
        Performer = before;
        Title = after;
    }
    Code = before;
}

void TNvkDXPlayer::InitDevice()
{
    // The cast also fails for a null parent, so a player without an owner throws here too.
    if (!qobject_cast<QWidget *>(parent()))
        throw Exception(QStringLiteral("El owner debe ser twincontrol"));
    Init(FAudioDeviceIndex, kOutputFrequency, 0);
    // -1 lets the engine choose a device. The number it chose is stored, because Play compares it
    // with the stream's device and reloads the file when they differ.
    if (FAudioDeviceIndex == -1)
        FAudioDeviceIndex = GetDevice();
    FInitDevice = FAudioDeviceIndex;
}

void TNvkDXPlayer::SetAudioDeviceIndex(int Value)
{
    if (Value == FAudioDeviceIndex)
        return;
    // An open stream stays on its old device until Play notices the difference and loads the file
    // again.
    FAudioDeviceIndex = Value;
    InitDevice();
}

void TNvkDXPlayer::LoadFile(const QString &AFileName)
{
    assertUserInterfaceThread();
    // Kept because FFileName is overwritten next. A reload of the same file, as Play does after a
    // device change, then keeps the names and waveform. Play passes FFileName itself, so AFileName
    // can refer to the member.
    const QString oldName = FFileName;
    FFileName = AFileName;
    FError.clear();
    if (FInitDevice == -1)
        InitDevice();
    // Has to come before the stream is freed, since it removes the cue callback from that stream.
    SetCue(0);
    if (FStream) {
        StreamFree(FStream);
        FStream = 0;
    }
    EndCueSearch();  // a search or a sampling still running belongs to the file before
    EndWaveSampling();

    if (!AFileName.isEmpty() && QFileInfo(AFileName).isFile()) {
        if (AFileName != oldName) {
            EjecutaEnHiloPrincipal([this] {
                if (FAudioProgress)
                    FAudioProgress->WaveSamples()->Clear();
            });
            if (FDecodeFileName) {
                QString code, performer, title;
                DecodificaNombre(AFileName, code, performer, title);
                SetAudioName(title);
                SetPerformerName(performer);
                SetAudioCode(code);
            }
        }
        FCueSync = 0;
        // The device is selected before the stream is created, because a new stream is bound to
        // the current device.
        if (FAudioDeviceIndex >= 0 && FAudioDeviceIndex != GetDevice())
            SetDevice(FAudioDeviceIndex);
        FStream = StreamCreateFile(AFileName, 0, 0, 0);
        if (FStream) {
            // The callbacks hold a QPointer and the stream's handle. One that arrives after the
            // player is gone or another file is loaded finds a null pointer or a different FStream
            // and does nothing.
            const QPointer<TNvkDXPlayer> self(this);
            const uint32_t stream = FStream;
            ChannelSetSync(FStream, BASS_SYNC_END, 0, [self, stream](HSYNC, HSTREAM, uint32_t) {
                EjecutaEnHiloPrincipal([&] {
                    if (self && self->FStream == stream)
                        self->EndOfStream();
                });
            });
            ChannelSetSync(FStream, BASS_SYNC_DEV_FAIL, 0, [self, stream](HSYNC, HSTREAM, uint32_t) {
                EjecutaEnHiloPrincipal([&] {
                    if (self && self->FStream == stream)
                        self->OutputFailed();
                });
            });
            ChannelUpdate(FStream, 0);
            // Volume belongs to the stream, so each new one has to be given FVolume again.
            ApplyVolume();
            if (FAutoCue)
                StartCueSearch();
            if (FAutoGetWave)
                StartWaveSampling();
        } else {
            // A failed open throws nothing: FStream stays 0 and the reason is left in FError.
            FError = AudioFileErrors::CannotOpen(AFileName, ErrorGetCode());
        }
    } else {
        FError = AudioFileErrors::Missing(AFileName);
        if (AFileName.isEmpty()) {
            FFileName.clear();
            SetCue(0);
            SetIntro(0);
            SetAudioName(QString());
            SetPerformerName(QString());
        }
    }
}

void TNvkDXPlayer::Play()
{
    assertUserInterfaceThread();
    FTimer.start();
    // Lets OnCueReached be raised once more for this run.
    FCueReached = false;
    // The reload drops the cue along with the old stream, and playback starts from the beginning.
    if (FStream && (ChannelGetDevice(FStream) != FAudioDeviceIndex || FAudioDeviceIndex < 0))
        LoadFile(FFileName);
    if (!FStream)
        return;
    ApplyVolume();
    // A paused stream resumes where it was, without OnPlay and without setting the loop flag
    // again.
    if (ChannelIsActive(FStream) == BASS_ACTIVE_PAUSED) {
        ChannelPlay(FStream, false);
    } else {
        // The third argument is a mask, so only the loop bit changes.
        ChannelFlags(FStream, FLoop ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
        if (!ChannelPlay(FStream, false))
            RaiseCueReached();  // an owner waiting for the item to finish goes on
        Q_EMIT OnPlay();
    }
    ApplyCueIn();
    RefreshDisplay();
}

// Works as a toggle: a playing stream is paused, and in any other state it is started from its
// current position. The timer follows, so a paused player sends no progress.
void TNvkDXPlayer::Pause()
{
    if (FStream && ChannelIsActive(FStream) == BASS_ACTIVE_PLAYING) {
        ChannelPause(FStream);
        FTimer.stop();
        DropLevels();
    } else {
        if (FStream)
            ChannelPlay(FStream, false);
        FTimer.start();
    }
}

void TNvkDXPlayer::Stop()
{
    assertUserInterfaceThread();
    Halt(true);
}

void TNvkDXPlayer::Halt(bool Rewind)
{
    FTimer.stop();
    if (FStream)
        ChannelStop(FStream);
    if (FAudioProgress) {
        FAudioProgress->SetLeftLevel(0);
        FAudioProgress->SetRightLevel(0);
        // Without a rewind the strip shows where playback broke off; with one it goes to 0 only if
        // cpPosition is set.
        if (!Rewind)
            FAudioProgress->SetPosition(GetPosition());
        else if (FClearProgressItems & cpPosition)
            FAudioProgress->SetPosition(0);
        if (FClearProgressItems & cpCue)
            FAudioProgress->SetCue(0);
        if (FClearProgressItems & cpIntro)
            FAudioProgress->SetIntro(0);
        if (FClearProgressItems & cpTitle)
            FAudioProgress->SetTitle(QString());
        if (FClearProgressItems & cpPerformer)
            FAudioProgress->SetPerformer(QString());
        if (FClearProgressItems & cpCode)
            FAudioProgress->SetCode(QString());
    }
    Q_EMIT OnStop();
    DropLevels();
    // The rewind follows OnStop, and FStream is tested again because a handler may have changed
    // it.
    if (Rewind && FStream)
        ChannelSetPosition(FStream, ChannelSeconds2Bytes(FStream, 0), BASS_POS_BYTE);
}

double TNvkDXPlayer::GetDuration() const
{
    return FStream ? ChannelBytes2Seconds(FStream, ChannelGetLength(FStream, BASS_POS_BYTE)) : 0.0;
}

double TNvkDXPlayer::GetPosition() const
{
    return FStream ? ChannelBytes2Seconds(FStream, ChannelGetPosition(FStream, BASS_POS_BYTE)) : 0.0;
}

void TNvkDXPlayer::SetPosition(double Seconds)
{
    // A time past the end is ignored, not clamped: 205 in a 200 s file leaves the position alone.
    if (FStream && Seconds <= GetDuration())
        ChannelSetPosition(FStream, ChannelSeconds2Bytes(FStream, Seconds), BASS_POS_BYTE);
}

bool TNvkDXPlayer::IsPlaying() const
{
    if (!FStream)
        return false;
    const uint32_t active = ChannelIsActive(FStream);
    // A stalled stream is waiting for data and goes on by itself, so it counts as playing.
    return active == BASS_ACTIVE_PLAYING || active == BASS_ACTIVE_STALLED;
}

bool TNvkDXPlayer::IsPaused() const { return FStream && ChannelIsActive(FStream) == BASS_ACTIVE_PAUSED; }

void TNvkDXPlayer::SetCue(double SecondsBeforeEnd)
{
    // The old callback goes first, so at most one cue callback is attached to the stream.
    if (FCueSync) {
        ChannelRemoveSync(FStream, FCueSync);
        FCueSync = 0;
    }
    if (SecondsBeforeEnd > 0) {
        FCue = SecondsBeforeEnd;
        if (FStream) {
            const QPointer<TNvkDXPlayer> self(this);
            // The cue counts back from the end: 10 s in a 200 s file sits at 190 s. A cue longer
            // than the file gives a negative position, which has to become 0 before the cast to
            // unsigned would turn it into a huge one.
            const int64_t at = ChannelSeconds2Bytes(FStream, GetDuration() - SecondsBeforeEnd);
            FCueSync = ChannelSetSync(FStream, BASS_SYNC_POS, uint64_t(std::max<int64_t>(0, at)),
                                      [self](HSYNC sync, HSTREAM, uint32_t) {
                                          EjecutaEnHiloPrincipal([&] {
                                              if (self)
                                                  self->CueSyncReached(sync);
                                          });
                                      });
        }
    } else {
        FCue = 0;
    }
    RefreshDisplay();
}

void TNvkDXPlayer::SetIntro(double Seconds)
{
    FIntro = Seconds;
    RefreshDisplay();
}

void TNvkDXPlayer::CueSyncReached(uint32_t Sync)
{
    // A late call from a cue callback that has since been replaced carries another handle and is
    // ignored. While looping, the cue is not reported.
    if (Sync == FCueSync && !FLoop)
        RaiseCueReached();
}

void TNvkDXPlayer::RaiseCueReached()
{
    if (FCueReached)
        return;
    // Set before the signal, so a handler that leads back here cannot raise it twice. The cue, the
    // end of the file, a lost output and a failed start all come through here, and the first one
    // wins.
    FCueReached = true;
    Q_EMIT OnCueReached();
}

void TNvkDXPlayer::EndOfStream()
{
    if (!FLoop) {
        Q_EMIT OnEnded();
        RaiseCueReached();
        // The order seen by listeners is OnEnded, then OnCueReached unless the cue already raised
        // it, then OnStop.
        Stop();
    } else if (FCueInEnabled) {
        // The engine's loop goes back to the start of the file, so the cue-in has to be applied
        // again on each round.
        SetPosition(FCueInSecs);
        Play();
    }
}

void TNvkDXPlayer::OutputFailed()
{
    FError = QStringLiteral("Se perdió la salida de sonido al reproducir el archivo \"%1\"").arg(FFileName);
    Q_EMIT OnOutputError();
    RaiseCueReached();  // an owner waiting for the item to finish goes on
    Halt(false);        // the position stays where it was heard: playing again goes on from there
}

void TNvkDXPlayer::PositionTimerTick()
{
    Q_EMIT OnProgress();
    if (FAudioProgress)
        FAudioProgress->SetPosition(GetPosition());
    UpdateLevels();
}

void TNvkDXPlayer::UpdateLevels()
{
    // The low 16 bits hold the left level and the high 16 the right: 0x40008000 gives 90 on the
    // left and 84 on the right. Without a stream both are 0.
    const uint32_t level = FStream ? ChannelGetLevel(FStream) : 0;
    const int left = ScaleLevel(int(level & 0xFFFF));
    const int right = ScaleLevel(int(level >> 16));
    if (FAudioProgress && FAudioProgress->ShowAudioLevel()) {
        FAudioProgress->SetLeftLevel(short(left));
        FAudioProgress->SetRightLevel(short(right));
    }
    if (FLevelRight)
        FLevelRight->SetLevel(short(right));
    if (FLevelLeft)
        FLevelLeft->SetLevel(short(left));
}

// Needed once the timer stops, because no further tick would bring the meters down.
void TNvkDXPlayer::DropLevels()
{
    if (FAudioProgress) {
        FAudioProgress->SetLeftLevel(0);
        FAudioProgress->SetRightLevel(0);
    }
    if (FLevelRight)
        FLevelRight->SetLevel(0);
    if (FLevelLeft)
        FLevelLeft->SetLevel(0);
}

// Pushes the player's values over those of the strip, so a title or fade time set directly on the
// strip lasts only until the next call. Position and levels are left to the timer.
void TNvkDXPlayer::RefreshDisplay()
{
    EjecutaEnHiloPrincipal([this] {
        if (!FAudioProgress)
            return;
        FAudioProgress->SetDuration(GetDuration());
        FAudioProgress->SetTitle(FAudioName);
        FAudioProgress->SetPerformer(FPerformerName);
        FAudioProgress->SetAuthor(FAuthorName);
        FAudioProgress->SetCode(FAudioCode);
        FAudioProgress->SetCue(FCue);
        FAudioProgress->SetIntro(FIntro);
        FAudioProgress->SetFadeTimeMS(FFadeTimeMS);
    });
}

void TNvkDXPlayer::ApplyVolume()
{
    if (FStream)
        ChannelSetAttribute(FStream, BASS_ATTRIB_VOL, FVolume / 100.0f);
}

void TNvkDXPlayer::ApplyCueIn()
{
    // Moves forward only: a position already past the cue-in is kept.
    if (FStream && FCueInEnabled && GetPosition() < FCueInSecs)
        SetPosition(FCueInSecs);
}

void TNvkDXPlayer::SetAudioCode(const QString &Value)
{
    FAudioCode = Value;
    RefreshDisplay();
}

void TNvkDXPlayer::SetAudioName(const QString &Value)
{
    FAudioName = Value;
    RefreshDisplay();
}

void TNvkDXPlayer::SetPerformerName(const QString &Value)
{
    FPerformerName = Value;
    RefreshDisplay();
}

void TNvkDXPlayer::SetAuthorName(const QString &Value)
{
    FAuthorName = Value;
    RefreshDisplay();
}

void TNvkDXPlayer::SetFadeTimeMS(int Value)
{
    FFadeTimeMS = Value < 1 ? 0 : Value;
    RefreshDisplay();
}

void TNvkDXPlayer::SetAudioProgress(TNvkAudioProgress *Value)
{
    if (FAudioProgress == Value)
        return;
    TNvkAudioProgress *old = FAudioProgress;
    // Stored before the strip is called, so that SetPlayer finds the link already made and does
    // not call back.
    FAudioProgress = Value;
    if (old && old->Player() == this)
        old->SetPlayer(nullptr);
    if (Value && Value->Player() != this)
        Value->SetPlayer(this);
    if (Value && IsPlaying())
        RefreshDisplay();
}

void TNvkDXPlayer::SetAutoCue(bool Value)
{
    FAutoCue = Value;
    // Switching off ends a running search but keeps a cue already found.
    if (!Value)
        EndCueSearch();
    else if (FStream)
        StartCueSearch();
}

void TNvkDXPlayer::SetVolume(int Value)
{
    FVolume = std::clamp(Value, 0, 100);
    ApplyVolume();
}

void TNvkDXPlayer::SetLoop(bool Value)
{
    FLoop = Value;
    // A stopped stream gets the flag when Play starts it.
    if (IsPlaying())
        ChannelFlags(FStream, FLoop ? BASS_SAMPLE_LOOP : 0, BASS_SAMPLE_LOOP);
}

void TNvkDXPlayer::SetLevelRight(TNvkLevel *Value)
{
    FLevelRight = Value;
    // Starts the new meter at its minimum, then UpdateLevels gives it the current level.
    if (Value)
        Value->SetLevel(Value->MinValue());
    UpdateLevels();
}

void TNvkDXPlayer::SetLevelLeft(TNvkLevel *Value)
{
    FLevelLeft = Value;
    if (Value)
        Value->SetLevel(Value->MinValue());
    UpdateLevels();
}

void TNvkDXPlayer::SetCueInSecs(double Value)
{
    FCueInSecs = std::max(0.0, Value);
    ApplyCueIn();
}

void TNvkDXPlayer::SetCueInEnabled(bool Value)
{
    FCueInEnabled = Value;
    ApplyCueIn();
}

void TNvkDXPlayer::StartCueSearch()
{
    EndCueSearch();
    const QPointer<TNvkDXPlayer> self(this);
    FCueSearch = TDecodeThread::Start(FFileName, FCueLevel, [self](double cue) {
        if (!self)
            return;
        // The finished worker is forgotten before SetCue and OnCueFound, so that a search started
        // by a handler keeps its own flag.
        self->FCueSearch.reset();
        self->SetCue(cue);
        Q_EMIT self->OnCueFound();
    });
}

void TNvkDXPlayer::EndCueSearch() { EndWorker(FCueSearch); }

void TNvkDXPlayer::EndWaveSampling() { EndWorker(FWaveSampling); }

void TNvkDXPlayer::StartWaveSampling()
{
    EndWaveSampling();
    const QPointer<TNvkDXPlayer> self(this);
    FWaveSampling = TObtenerMuestrasThread::Start(FFileName, [self](const QVector<int> &samples) {
        if (!self)
            return;
        self->FWaveSampling.reset();
        // The samples are kept here and then copied to the strip. OnSamplesFound passes a pointer
        // to this member, so it is valid only as long as the player lives.
        self->FSamples.Assign(samples);
        if (self->FAudioProgress)
            self->FAudioProgress->SetWaveSamples(self->FSamples);
        Q_EMIT self->OnSamplesFound(self, &self->FSamples);
    });
}

#pragma once
// TNvkDXPlayer: a non-visual component that plays one audio file at a time through the audio engine.
// Besides play, pause, stop and seeking it finds a cue point near the end from the audio level, offers a
// cue-in point, looping, volume, left and right levels for meters, code, performer and title taken from
// the file name, a waveform summary, and keeps a linked TNvkAudioProgress up to date.
//
// UI thread only. The engine's end, cue and output-failure syncs and the search and sampling threads hand
// their work to the UI thread and wait for it; whatever reaches a destroyed component, or concerns a file
// that was replaced, is dropped.

#include "audio/DecodeThread.h"
#include "audio/IntegerList.h"
#include "audio/NvkAudioProgress.h"
#include "audio/NvkLevel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>

enum TClearProgressItem {
    cpPosition = 1,
    cpCue = 2,
    cpIntro = 4,
    cpPerformer = 8,
    cpTitle = 16,
    cpCode = 32,
};
using TClearProgressItems = int;  // a combination of TClearProgressItem
constexpr TClearProgressItems cpAll = cpPosition | cpCue | cpIntro | cpPerformer | cpTitle | cpCode;

class TNvkDXPlayer : public QObject {
    Q_OBJECT

public:
    // The owner must be a widget (the device is opened for a window); see InitDevice.
    explicit TNvkDXPlayer(QObject *owner);
    ~TNvkDXPlayer() override;

    // Published properties.
    int TipoAudio() const { return FTipoAudio; }
    void SetTipoAudio(int Value) { FTipoAudio = Value; }
    bool EsMusica() const { return FEsMusica; }
    void SetEsMusica(bool Value) { FEsMusica = Value; }
    QString AudioCode() const { return FAudioCode; }
    void SetAudioCode(const QString &Value);
    // Output device: -1 the system default, 0 no sound, 1 the default output, 2... the other outputs.
    int AudioDeviceIndex() const { return FAudioDeviceIndex; }
    void SetAudioDeviceIndex(int Value);
    QString AudioName() const { return FAudioName; }
    void SetAudioName(const QString &Value);
    TNvkAudioProgress *AudioProgress() const { return FAudioProgress; }
    void SetAudioProgress(TNvkAudioProgress *Value);
    bool AutoCue() const { return FAutoCue; }
    void SetAutoCue(bool Value);
    int CueLevel() const { return FCueLevel; }
    void SetCueLevel(int Value) { FCueLevel = Value; }
    bool DecodeFileName() const { return FDecodeFileName; }
    void SetDecodeFileName(bool Value) { FDecodeFileName = Value; }
    QString PerformerName() const { return FPerformerName; }
    void SetPerformerName(const QString &Value);
    QString AuthorName() const { return FAuthorName; }
    void SetAuthorName(const QString &Value);
    int Volume() const { return FVolume; }
    void SetVolume(int Value);  // clamped to 0..100, applied at once
    bool Loop() const { return FLoop; }
    void SetLoop(bool Value);
    TNvkLevel *LevelRight() const { return FLevelRight; }
    void SetLevelRight(TNvkLevel *Value);
    TNvkLevel *LevelLeft() const { return FLevelLeft; }
    void SetLevelLeft(TNvkLevel *Value);
    int PlayerNumber() const { return FPlayerNumber; }
    void SetPlayerNumber(int Value) { FPlayerNumber = Value; }
    bool IsAssigned() const { return FIsAssigned; }
    void SetIsAssigned(bool Value) { FIsAssigned = Value; }
    // Text of the last load error; emptied at the start of every load.
    QString Error() const { return FError; }
    bool AutoGetWave() const { return FAutoGetWave; }
    void SetAutoGetWave(bool Value) { FAutoGetWave = Value; }
    TClearProgressItems ClearProgressItems() const { return FClearProgressItems; }
    void SetClearProgressItems(TClearProgressItems Value) { FClearProgressItems = Value; }
    int FadeTimeMS() const { return FFadeTimeMS; }
    void SetFadeTimeMS(int Value);  // values below 1 become 0
    double CueInSecs() const { return FCueInSecs; }
    void SetCueInSecs(double Value);  // negative values become 0
    bool CueInEnabled() const { return FCueInEnabled; }
    void SetCueInEnabled(bool Value);

    // State.
    QString FileName() const { return FFileName; }
    bool HasStream() const { return FStream != 0; }
    double Cue() const { return FCue; }      // seconds before the end; 0 = none
    double Intro() const { return FIntro; }  // seconds from the start; 0 = none

    // Operations.
    void LoadFile(const QString &AFileName);
    void Play();
    void Pause();  // toggles
    void Stop();
    double GetDuration() const;
    double GetPosition() const;
    void SetPosition(double Seconds);  // ignored beyond the length or when the stream refuses it
    bool IsPlaying() const;
    bool IsPaused() const;
    void SetCue(double SecondsBeforeEnd);
    void SetIntro(double Seconds);
    // Opens the output device (also done by the first load).
    void InitDevice();

    // A level reading of the engine (0..32768) on the meters' scale: 0 for 0, else
    // Nearest(20 × log10(v / 32768)) + 90.
    static int ScaleLevel(int Value);
    // Code, performer and title from a file name (without folder and extension).
    static void DecodificaNombre(const QString &AFileName, QString &Code, QString &Performer, QString &Title);

Q_SIGNALS:
    void OnCueReached();
    void OnStop();
    // The file played to its end by itself (loop off); the stop that follows raises OnStop.
    void OnEnded();
    void OnPlay();
    void OnCueFound();
    void OnProgress();
    void OnSamplesFound(TNvkDXPlayer *Sender, TIntegerList *AList);
    // The sound output failed while playing (the sound server went away, the output was unplugged, or it
    // did not answer in time): Error tells it; OnStop follows, with the position kept where it was heard.
    void OnOutputError();

private:
    void RefreshDisplay();
    void UpdateLevels();
    void DropLevels();
    void ApplyVolume();
    void ApplyCueIn();
    void StartCueSearch();
    void EndCueSearch();
    void StartWaveSampling();
    void EndWaveSampling();
    void OutputFailed();
    // Stops playing and tells it; Rewind moves back to the start (a stop), else the position stays.
    void Halt(bool Rewind);
    void RaiseCueReached();  // once per play
    void EndOfStream();
    void CueSyncReached(uint32_t Sync);
    void PositionTimerTick();

    int FTipoAudio = 0;
    bool FEsMusica = false;
    QString FAudioCode;
    int FAudioDeviceIndex = -1;
    QString FAudioName;
    QPointer<TNvkAudioProgress> FAudioProgress;
    bool FAutoCue = true;
    int FCueLevel = 4000;
    bool FDecodeFileName = true;
    QString FPerformerName;
    QString FAuthorName;
    int FVolume = 100;
    bool FLoop = false;
    QPointer<TNvkLevel> FLevelRight;
    QPointer<TNvkLevel> FLevelLeft;
    int FPlayerNumber = -1;
    bool FIsAssigned = false;
    QString FError;
    bool FAutoGetWave = false;
    TClearProgressItems FClearProgressItems = cpAll;
    int FFadeTimeMS = 3000;
    double FCueInSecs = 0;
    bool FCueInEnabled = false;

    QString FFileName;
    uint32_t FStream = 0;
    double FCue = 0;
    double FIntro = 0;
    uint32_t FCueSync = 0;
    bool FCueReached = false;
    int FInitDevice = -1;
    TDecodeThread::Terminated FCueSearch;     // the running search's stop flag
    TDecodeThread::Terminated FWaveSampling;  // the running waveform sampling's stop flag
    TIntegerList FSamples;                    // the last waveform summary, handed to OnSamplesFound
    QTimer FTimer;
};

#pragma once
// TFrmAudioPlayer: a small modal window that plays one audio file with play, pause and stop buttons over a
// TNvkAudioProgress strip. Left alone it closes by itself when the audio ends; once the user worked in it
// (a click, a key or the wheel on any of its controls) it stays open until "&Cerrar". Base of the fidelo
// review window.

#include "audio/NvkAudioProgress.h"
#include "forms/OkCancelFrm.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;
class TNvkDXPlayer;

class TFrmAudioPlayer : public TFrmOKCancel {
    Q_OBJECT

public:
    ~TFrmAudioPlayer() override;

    // Remembers the name, shows it without folder (full path as the hint) and loads the file.
    virtual void OpenFile(const QString &FileName);
    // The clock time the strip adds to the played time.
    virtual void SetTimeOffset(const QDateTime &Value);
    // Remembers the second and seeks the player to it.
    virtual void SetStartSecond(qint64 Value);
    void SetAudioDevice(int Value);
    QDateTime GetTimeOffset() const;

    QString FileName() const { return FFileName; }
    qint64 StartSecond() const { return FStartSecond; }
    bool UserTouched() const { return FUserTouched; }

    QLabel *lblFileName() const { return lblFileName_; }
    QToolButton *btnPlay() const { return btnPlay_; }
    QToolButton *btnPause() const { return btnPause_; }
    QToolButton *btnStop() const { return btnStop_; }
    TNvkAudioProgress *NvkAudioProgress() const { return NvkAudioProgress_; }
    TNvkDXPlayer *NvkDXPlayer() const { return NvkDXPlayer_; }

protected:
    TFrmAudioPlayer(Creation creation, QWidget *Owner);
    friend class TFrmBase;

    void FormCreate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Asked when the audio has played to its end by itself: true when the window goes on with more audio,
    // and so stays open. Nothing more by default.
    virtual bool ContinueAfterEnd();

private:
    void btnPlayClick();
    void btnPauseClick();
    void btnStopClick();
    void NvkDXPlayerStop();
    void NvkDXPlayerOutputError();
    void PlaceControls();  // keeps the anchors when pnlMain changes size

    QString FFileName;
    qint64 FStartSecond = 0;
    bool FUserTouched = false;
    bool FPlayedToEnd = false;  // the stop being told is the end of the audio

    QLabel *lblFileName_;
    QToolButton *btnPlay_;
    QToolButton *btnPause_;
    QToolButton *btnStop_;
    TNvkAudioProgress *NvkAudioProgress_;
    TNvkDXPlayer *NvkDXPlayer_;
};

// Makes a window of the player class to show (TFrmAudioPlayer or a class derived from it), prepared as its
// caller needs it before it opens the file.
using TAudioPlayerClass = std::function<std::unique_ptr<TFrmAudioPlayer>()>;

template <class Form>
std::unique_ptr<TFrmAudioPlayer> AudioPlayerClass()
{
    return TFrmBase::Create<Form>(nullptr);
}

// Opens a window of FormClass (TFrmAudioPlayer when none is given) without owner on FileName, playing on
// AudioDevice from StartSecond, with the strip's time style and clock offset; returns when it closed.
void ShowAudioPlayer(TAudioPlayerClass FormClass, const QString &FileName, int AudioDevice, qint64 StartSecond,
                     TTimeleftStyle TimeStyle, const QDateTime &TimeOffset);

#pragma once
// TNvkAudioProgress: the strip that shows a TNvkDXPlayer at work — a progress bar over the file's length
// with intro and cue zones, performer and title, the remaining, played or clock time, optional cue and
// intro captions, fade and cue-in markers, a waveform and two level meters at its right edge. The player
// pushes every value in; the strip paints them and turns clicks into seeks.

#include "audio/IntegerList.h"

#include <QDateTime>
#include <QPointer>
#include <QVector>
#include <QWidget>

class TNvkDXPlayer;

enum TTimeleftStyle { tsShowRemaining, tsShowPlayed };
enum TVisibleElement { veIntro = 1, veCue = 2, veTimeLeft = 4, veIntroTimeLeft = 8, veCueTime = 16, veLevels = 32 };
using TProgressElementsSet = int;  // a combination of TVisibleElement
enum TAudioProgressStyle { asSingle, asMulti };

class TNvkAudioProgress : public QWidget {
    Q_OBJECT

public:
    explicit TNvkAudioProgress(QWidget *parent = nullptr);
    ~TNvkAudioProgress() override;

    // Published properties.
    TTimeleftStyle TimeleftStyle() const { return FTimeleftStyle; }
    void SetTimeleftStyle(TTimeleftStyle Value);
    // A clock time added to the played time for tsShowPlayed (only its time of day is shown).
    QDateTime TimeleftOffset() const { return FTimeleftOffset; }
    void SetTimeleftOffset(const QDateTime &Value);
    bool AllowChangePosition() const { return FAllowChangePosition; }
    void SetAllowChangePosition(bool Value) { FAllowChangePosition = Value; }
    // Keys that must all be held for a click to seek; none = every click seeks.
    Qt::KeyboardModifiers ChangePositionShiftButtons() const { return FChangePositionShiftButtons; }
    void SetChangePositionShiftButtons(Qt::KeyboardModifiers Value) { FChangePositionShiftButtons = Value; }
    int CaptionGutter() const { return FCaptionGutter; }
    void SetCaptionGutter(int Value) { FCaptionGutter = Value; }
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value);
    QColor CueColor() const { return FCueColor; }
    void SetCueColor(const QColor &Value);
    QColor IntroColor() const { return FIntroColor; }
    void SetIntroColor(const QColor &Value);
    QColor ProgressColor() const { return FProgressColor; }
    void SetProgressColor(const QColor &Value);
    TAudioProgressStyle Style() const { return FStyle; }
    void SetStyle(TAudioProgressStyle Value);
    TProgressElementsSet VisibleElements() const { return FVisibleElements; }
    void SetVisibleElements(TProgressElementsSet Value);
    TNvkDXPlayer *Player() const { return FPlayer; }
    virtual void SetPlayer(TNvkDXPlayer *Value);
    QColor LevelBackgroundColor() const { return FLevelBackgroundColor; }
    void SetLevelBackgroundColor(const QColor &Value);
    short MaxLevelValue() const { return FMaxLevelValue; }
    void SetMaxLevelValue(short Value);
    short MinLevelValue() const { return FMinLevelValue; }
    void SetMinLevelValue(short Value);
    QColor HiLevelColor() const { return FHiLevelColor; }
    void SetHiLevelColor(const QColor &Value);
    QColor MidLevelColor() const { return FMidLevelColor; }
    void SetMidLevelColor(const QColor &Value);
    QColor LowLevelColor() const { return FLowLevelColor; }
    void SetLowLevelColor(const QColor &Value);
    int HiLevelPercent() const { return FHiLevelPercent; }
    void SetHiLevelPercent(int Value);
    int MidLevelPercent() const { return FMidLevelPercent; }
    void SetMidLevelPercent(int Value);
    int LevelsWidth() const { return FLevelsWidth; }
    void SetLevelsWidth(int Value);
    bool ShowWave() const { return FShowWave; }
    virtual void SetShowWave(bool Value);
    bool LevelBorder() const { return FLevelBorder; }
    void SetLevelBorder(bool Value);
    QColor WaveColor() const { return FWaveColor; }
    void SetWaveColor(const QColor &Value);
    // Owned by the strip; assigning copies the values.
    TIntegerList *WaveSamples() const { return FWaveSamples; }
    void SetWaveSamples(const TIntegerList &Value) { FWaveSamples->Assign(Value); }
    int FadeTimeMS() const { return FFadeTimeMS; }
    void SetFadeTimeMS(int Value);  // values below 1 become 0
    bool PaintFadeTime() const { return FPaintFadeTime; }
    void SetPaintFadeTime(bool Value);
    bool PaintCueIn() const { return FPaintCueIn; }
    void SetPaintCueIn(bool Value);
    QColor CueInColor() const { return FCueInColor; }
    void SetCueInColor(const QColor &Value);
    QColor FadeColor() const { return FFadeColor; }
    void SetFadeColor(const QColor &Value);

    // True when the level meters are shown (veLevels).
    bool ShowAudioLevel() const { return FVisibleElements & veLevels; }

    // Values the player pushes in; each stores and repaints.
    void SetDuration(double Seconds);
    void SetPosition(double Seconds);
    virtual void SetCue(double SecondsBeforeEnd);
    virtual void SetIntro(double Seconds);
    virtual void SetTitle(const QString &Value);
    virtual void SetPerformer(const QString &Value);
    virtual void SetAuthor(const QString &Value);
    void SetCode(const QString &Value);
    void SetLeftLevel(short Value);  // repaints only while the meters are shown
    void SetRightLevel(short Value);

    double Duration() const { return FDuration; }
    double Position() const { return FPosition; }
    double Cue() const { return FCue; }
    double Intro() const { return FIntro; }
    QString Title() const { return FTitle; }
    QString Performer() const { return FPerformer; }
    QString Author() const { return FAuthor; }
    QString Code() const { return FCode; }
    short LeftLevel() const { return FLeftLevel; }
    short RightLevel() const { return FRightLevel; }
    // The intro still to come: intro − position, or 0 once the position has passed the intro.
    double IntroTimeLeft() const;
    QString CueCaption() const { return FCueCaption; }

    // Width of the progress area: without the meters' room when they are shown.
    int ProgressWidth() const;
    // x of a time in seconds: Nearest((ProgressWidth − 4) × s / duration) + 2; 0 without a duration.
    int SecondsToX(double Seconds) const;
    // Right edge of the progress bar.
    int ProgressRight() const;
    // The texts the captions show (empty when not shown).
    QString TimeCaption() const;
    QString IntroCaption() const;
    // The per-column values of the waveform (rebuilt for the current width when painted).
    const QVector<int> &DisplaySamples() const { return FDisplaySamples; }
    void RebuildDisplaySamples();

Q_SIGNALS:
    // Asked before a click seeks; setting Handled keeps the strip from seeking.
    void OnClickToPosition(double ACurrentPosition, double ANewPosition, double ADuration, Qt::MouseButton AButton,
                           bool &Handled);
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    virtual int ProgressLeft() const { return 0; }
    virtual void PaintBorder(QPainter &painter);
    virtual void PaintLevelBackground(QPainter &painter);
    virtual QRect LevelRect(bool Left) const;

private:
    int CueLeft() const;
    void PaintZones(QPainter &painter);
    void PaintWave(QPainter &painter);
    void PaintCaptions(QPainter &painter);
    void PaintLevels(QPainter &painter);
    int CaptionTop(int Row) const;
    QString FitText(const QString &Text) const;
    void WaveSamplesChanged();

    TTimeleftStyle FTimeleftStyle = tsShowRemaining;
    QDateTime FTimeleftOffset;
    bool FAllowChangePosition = true;
    Qt::KeyboardModifiers FChangePositionShiftButtons = Qt::ControlModifier;
    int FCaptionGutter = 2;
    bool FCtl3D = true;
    QColor FColor = QColor(192, 192, 192);
    QColor FCueColor = QColor(192, 192, 192);
    QColor FIntroColor = QColor(192, 192, 192);
    QColor FProgressColor = QColor(0, 255, 0);
    TAudioProgressStyle FStyle = asMulti;
    TProgressElementsSet FVisibleElements = veIntro | veCue | veTimeLeft | veIntroTimeLeft;
    QPointer<TNvkDXPlayer> FPlayer;
    QColor FLevelBackgroundColor = Qt::black;
    short FMaxLevelValue = 90;
    short FMinLevelValue = 0;
    QColor FHiLevelColor = Qt::red;
    QColor FMidLevelColor = Qt::yellow;
    QColor FLowLevelColor = QColor(0, 255, 0);
    int FHiLevelPercent = 25;
    int FMidLevelPercent = 10;
    int FLevelsWidth = 10;
    bool FShowWave = false;
    bool FLevelBorder = true;
    QColor FWaveColor = Qt::blue;
    TIntegerList *FWaveSamples;
    int FFadeTimeMS = 3000;
    bool FPaintFadeTime = true;
    bool FPaintCueIn = false;
    QColor FCueInColor = Qt::red;
    QColor FFadeColor = Qt::red;

    double FDuration = 0;
    double FPosition = 0;
    double FCue = 0;
    double FIntro = 0;
    QString FTitle, FPerformer, FAuthor, FCode;
    short FLeftLevel = 0;
    short FRightLevel = 0;
    QString FCueCaption;
    QVector<int> FDisplaySamples;
    int FDisplayMax = 0;
};

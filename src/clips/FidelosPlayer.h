#pragma once
// TFrmFidelosPlayer: the player window opened on a report row's recording, already playing from the
// spot's start. It shows the stretch of clock time the recording covers, lets the user set a start and an
// end (typed, or taken from the playing position), jump back 10 s or ahead 30 s, and cut that stretch into
// a fidelo file of the user's choice with no margin.

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkDXPlayer.h"  // completes the player type the strip points to

class QGroupBox;
class QPushButton;
class QTimeEdit;

class TFrmFidelosPlayer : public TFrmAudioPlayer {
    Q_OBJECT

public:
    // Each does the inherited step, then refreshes the limits.
    void OpenFile(const QString &FileName) override;
    void SetTimeOffset(const QDateTime &Value) override;
    void SetStartSecond(qint64 Value) override;

    // The folder above the recording's own folder, with its trailing separator: the archive root handed to
    // CutClip.
    QString RecordingsRoot() const;

    QToolButton *JvSpeedButton1() const { return JvSpeedButton1_; }
    QToolButton *JvSpeedButton2() const { return JvSpeedButton2_; }
    QGroupBox *GroupBox1() const { return GroupBox1_; }
    QLabel *lblHorarioLimite() const { return lblHorarioLimite_; }
    QTimeEdit *edTimeInicio() const { return edTimeInicio_; }
    QTimeEdit *edTimeFin() const { return edTimeFin_; }
    QToolButton *btnSetinicio() const { return btnSetinicio_; }
    QToolButton *btnSetFin() const { return btnSetFin_; }
    QPushButton *btnGenera() const { return btnGenera_; }

protected:
    TFrmFidelosPlayer(Creation creation, QWidget *Owner);
    friend class TFrmBase;

    bool eventFilter(QObject *watched, QEvent *event) override;
    // The window stays open while a cut runs: the cut keeps dispatching events while it waits.
    void BeforeCancel(bool &CanClose) override;

private:
    // The recording's start moment (the strip's clock offset).
    QDateTime FileStart() const;
    // The file start plus the recording's length truncated to whole seconds.
    QDateTime FileEnd() const;
    // The playing position in whole milliseconds.
    qint64 PositionMs() const;
    // The editors hold times of the file start's day: a moment of a later day becomes the editor's
    // maximum, that day's last second.
    void SetEditorMoment(QTimeEdit *Editor, const QDateTime &Value) const;
    // The file start's date with the editor's time.
    QDateTime EditorMoment(const QTimeEdit *Editor) const;
    void RefreshLimits();
    void PlaceControls();  // the strip and the jump buttons keep their row at the top
    void Seek(qint64 DeltaSeconds);

    void btnSetinicioClick();
    void btnSetFinClick();
    void JvSpeedButton1Click();
    void JvSpeedButton2Click();
    void btnGeneraClick();

    bool FGenerating = false;

    QToolButton *JvSpeedButton1_;
    QToolButton *JvSpeedButton2_;
    QGroupBox *GroupBox1_;
    QLabel *Label1_;
    QLabel *Label2_;
    QLabel *lblHorarioLimite_;
    QTimeEdit *edTimeInicio_;
    QTimeEdit *edTimeFin_;
    QToolButton *btnSetinicio_;
    QToolButton *btnSetFin_;
    QPushButton *btnGenera_;
};

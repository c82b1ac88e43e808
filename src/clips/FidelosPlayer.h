#pragma once
// TFrmFidelosPlayer: the player window opened on a report row's recording, already playing from the
// spot's start. It shows the stretch of clock time the recording covers, lets the user set a start and an
// end (typed, or taken from the playing position), jump back 10 s or ahead 30 s, and cut that stretch into
// a fidelo file of the user's choice with no margin.
//
// A spot may cross the hour: at the end of a recording the window goes on into the next one of the
// archive, and a jump past either end of the recording lands in the recording after or before it. The
// stretch it can cut then spans every recording it played, joined as the batch joins them. Left alone it
// goes on once (a spot that began in the recording it opened on ends there or in the next) and then
// closes at the end; once the user worked in it, it stays open.

#include "audio/AudioPlayerFrm.h"
#include "audio/NvkDXPlayer.h"  // completes the player type the strip points to
#include "recordings/IndiceGrabaciones.h"

#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QTimeEdit;

// What a report row proposes for its clip, so that "Generar archivo" pressed at once gives the clip the
// batch would cut, where the batch would put it.
struct PropuestaFidelo {
    QDateTime inicio;  // the spot's start: names the file as the batch names it
    QDateTime fin;     // the spot's logged end; invalid when the log has none
    int margen = 0;    // the seconds kept after the end
    QString nombreEstacion;
    QString carpeta;  // where the Estación's clips were last written (the home folder when none is)
    std::function<void(const QString &)> guardaCarpeta;  // stores the folder the clip is written to
};

class TFrmFidelosPlayer : public TFrmAudioPlayer {
    Q_OBJECT

public:
    // Before the window opens its recording. Without one the end editor starts at the end of the
    // recording and the file is named after the clip's start, in the working folder.
    void PonPropuesta(PropuestaFidelo Propuesta) { propuesta_ = std::move(Propuesta); }

    // Each does the inherited step, then refreshes the limits.
    void OpenFile(const QString &FileName) override;
    void SetTimeOffset(const QDateTime &Value) override;
    void SetStartSecond(qint64 Value) override;

    // The folder above the recording's own folder, with its trailing separator: the root of the archive the
    // window looks its recordings up in and cuts from.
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
    // Goes on into the next recording when the archive has one (left alone, only from the first).
    bool ContinueAfterEnd() override;

private:
    // The archive of the recording playing, indexed once for the window's session (again only when the
    // window moves to a recording of another archive).
    IndiceGrabaciones &Archive();
    // The start moment of the recording playing (the strip's clock offset).
    QDateTime FileStart() const;
    // The recording playing, with its start.
    Grabacion CurrentRecording() const;
    // The file start plus the recording's length truncated to whole seconds.
    QDateTime FileEnd() const;
    // The playing position in whole milliseconds.
    qint64 PositionMs() const;
    // The latest moment the editors offer: the end of the stretch, within the day the last recording
    // started (the lookup finds a recording only for moments of its own day and hour).
    QDateTime EditorsLatest() const;
    // Whether the editors' times reach into the day after the stretch's start.
    bool EditorsCrossMidnight() const;
    // The editors hold times of day: a moment outside the stretch becomes its nearest end.
    void SetEditorMoment(QTimeEdit *Editor, const QDateTime &Value) const;
    // The moment of the stretch with the editor's time: of the stretch's first day, or of the next one
    // for a time before the stretch's start when the stretch crosses midnight.
    QDateTime EditorMoment(const QTimeEdit *Editor) const;
    // The stretch becomes the recording playing; the editors take the spot's start and its end.
    void RefreshLimits();
    // The stretch takes in the recording that goes on from the one playing when End lies past it, so a
    // spot's end plus the margin can be cut across the hour without playing there first.
    void ReachEnd(const QDateTime &End);
    // The limits text and the editors' range, from the stretch.
    void ShowLimits();
    void PlaceControls();  // the strip and the jump buttons keep their row at the top
    void Seek(qint64 DeltaSeconds);
    // Moves to Recording at the clock moment At (its start or its end when At lies outside it), playing
    // on when Playing; the stretch grows to take it in and the editors keep their times.
    void GoTo(const Grabacion &Recording, const QDateTime &At, bool Playing);

    void btnSetinicioClick();
    void btnSetFinClick();
    void JvSpeedButton1Click();
    void JvSpeedButton2Click();
    void btnGeneraClick();
    // The file "Guardar fidelo como.." offers for a clip from ClipStart.
    QString NombrePropuesto(const QDateTime &ClipStart) const;

    bool FGenerating = false;
    // The stretch of clock time that can be cut: from the start of the earliest recording played to the
    // end of the latest one, which started at FLastStart.
    QDateTime FSpanStart;
    QDateTime FSpanEnd;
    QDateTime FLastStart;
    QString FOpenedOn;  // the recording the window opened on
    PropuestaFidelo propuesta_;
    std::unique_ptr<IndiceGrabaciones> archive_;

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

/*
 * Plays a recording and cuts a clip from it between two times of day. The FSpan members hold the
 * stretch the clip may come from: RefreshLimits starts it at the open recording, and ReachEnd and
 * GoTo extend it into neighbouring ones found through Archive. The editors hold only a time of
 * day, so SetEditorMoment and EditorMoment translate to and from full moments within that stretch.
 * btnGeneraClick checks those moments against the stretch, asks for a file name and runs the cut,
 * during which the window refuses to close.
 */
#include "clips/FidelosPlayer.h"

#include "audio/NvkDXPlayer.h"
#include "clips/ConfiguracionMP4Box.h"
#include "clips/GeneracionFidelos.h"
#include "clips/OndaraUtils.h"
#include "core/ActionHandler.h"
#include "db/MuestraErrores.h"
#include "forms/CoolPanel.h"
#include "forms/DateTimeTyping.h"
#include "forms/GlyphButtonKey.h"
#include "platform/AppContext.h"
#include "platform/Prompts.h"
#include "recordings/DuracionAudio.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// Places inside pnlMain (442 × 243 at design size).
constexpr int kLeft = 24;
constexpr int kStripTop = 31;
constexpr int kStripHeight = 44;
constexpr int kRightGap = 15;  // 442 − 24 − 403
constexpr int kButtonsTop = 81;
constexpr int kGroupTop = 115;
constexpr int kGroupHeight = 112;
constexpr int kButtonSize = 25;
// Jumps are in seconds, and the sign gives the direction in which Seek moves.
constexpr qint64 kJumpBack = -10;
constexpr qint64 kJumpAhead = 30;

const QString TimeFormat = QStringLiteral("HH:mm:ss");
const QString ErrorQuestion = QStringLiteral("Ocurrieron errores al realizar la operación. ¿Desea verlos?");
const QString ErrorCaption = QStringLiteral("Ver errores...");
const QString ErrorHeading = QStringLiteral("Se produjeron los siguientes errores:");

QToolButton *glyphButton(const QString &name, QStyle::StandardPixmap glyph, QWidget *parent, bool flat)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(flat);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setFixedSize(kButtonSize, kButtonSize);
    return button;
}

QTimeEdit *timeEditor(const QString &name, QWidget *parent)
{
    auto *editor = new QTimeEdit(parent);
    editor->setObjectName(name);
    editor->setDisplayFormat(TimeFormat);
    editor->setKeyboardTracking(true);
    AllowTypingAnywhere(editor);
    return editor;
}

void showErrorList(const QStringList &Errors)
{
    MuestraListaErrores(Errors, ErrorQuestion, ErrorCaption, false, ErrorHeading);
}

}  // namespace

// The base window is built first, so pnlMain() can already serve as the parent of the controls
// made in this list, and GroupBox1_ has to be made before the controls it holds.
TFrmFidelosPlayer::TFrmFidelosPlayer(Creation creation, QWidget *Owner)
    : TFrmAudioPlayer(creation, Owner),
      JvSpeedButton1_(glyphButton(QStringLiteral("JvSpeedButton1"), QStyle::SP_MediaSeekBackward, pnlMain(), true)),
      JvSpeedButton2_(glyphButton(QStringLiteral("JvSpeedButton2"), QStyle::SP_MediaSeekForward, pnlMain(), true)),
      GroupBox1_(new QGroupBox(QStringLiteral("Grabar fidelo"), pnlMain())),
      Label1_(new QLabel(QStringLiteral("Hora de &inicio:"), GroupBox1_)),
      Label2_(new QLabel(QStringLiteral("Hora de &fin:"), GroupBox1_)),
      lblHorarioLimite_(new QLabel(QStringLiteral("Entre x y y hora"), GroupBox1_)),
      edTimeInicio_(timeEditor(QStringLiteral("edTimeInicio"), GroupBox1_)),
      edTimeFin_(timeEditor(QStringLiteral("edTimeFin"), GroupBox1_)),
      btnSetinicio_(glyphButton(QStringLiteral("btnSetinicio"), QStyle::SP_ArrowLeft, GroupBox1_, false)),
      btnSetFin_(glyphButton(QStringLiteral("btnSetFin"), QStyle::SP_ArrowLeft, GroupBox1_, false)),
      btnGenera_(new QPushButton(QStringLiteral("&Generar archivo"), GroupBox1_))
{
    setObjectName(QStringLiteral("FrmFidelosPlayer"));
    setWindowTitle(QStringLiteral("Reproducir fidelo .."));
    resize(442, 284);

    NvkAudioProgress()->SetVisibleElements(veTimeLeft | veLevels);
    GiveAltKey(JvSpeedButton1_, Qt::Key_T, QStringLiteral("Retroceder 10 segundos"));
    GiveAltKey(JvSpeedButton2_, Qt::Key_E, QStringLiteral("Adelantar 30 segundos"));
    GiveAltKey(btnSetinicio_, Qt::Key_N, QStringLiteral("Tomar la hora de inicio de la posición actual"));
    GiveAltKey(btnSetFin_, Qt::Key_M, QStringLiteral("Tomar la hora de fin de la posición actual"));
    Label1_->setBuddy(edTimeInicio_);
    Label2_->setBuddy(edTimeFin_);

    GroupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    Label1_->setObjectName(QStringLiteral("Label1"));
    Label2_->setObjectName(QStringLiteral("Label2"));
    lblHorarioLimite_->setObjectName(QStringLiteral("lblHorarioLimite"));
    btnGenera_->setObjectName(QStringLiteral("btnGenera"));
    btnGenera_->setAutoDefault(false);
    btnGenera_->setMinimumHeight(30);

    // Start and end one under the other, each with its button beside it; the limits below; "Generar
    // archivo" on the right.
    auto *grid = new QGridLayout(GroupBox1_);
    grid->setContentsMargins(16, 6, 16, 6);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->addWidget(Label1_, 0, 0);
    grid->addWidget(edTimeInicio_, 0, 1);
    grid->addWidget(btnSetinicio_, 0, 2);
    grid->addWidget(Label2_, 1, 0);
    grid->addWidget(edTimeFin_, 1, 1);
    grid->addWidget(btnSetFin_, 1, 2);
    grid->addWidget(lblHorarioLimite_, 2, 0, 1, 3);
    // Column 3 holds no control: it takes the spare width and so pushes the button to the right
    // edge.
    grid->setColumnStretch(3, 1);
    grid->addWidget(btnGenera_, 0, 4, 2, 1, Qt::AlignVCenter);

    connectAction(JvSpeedButton1_, &QToolButton::clicked, this, &TFrmFidelosPlayer::JvSpeedButton1Click);
    connectAction(JvSpeedButton2_, &QToolButton::clicked, this, &TFrmFidelosPlayer::JvSpeedButton2Click);
    connectAction(btnSetinicio_, &QToolButton::clicked, this, &TFrmFidelosPlayer::btnSetinicioClick);
    connectAction(btnSetFin_, &QToolButton::clicked, this, &TFrmFidelosPlayer::btnSetFinClick);
    connectAction(btnGenera_, &QPushButton::clicked, this, &TFrmFidelosPlayer::btnGeneraClick);

    // A resize during the base constructor could not reach this class's eventFilter, so the
    // controls are placed once here.
    PlaceControls();
}

void TFrmFidelosPlayer::PlaceControls()
{
    // In a panel narrower than both margins the width stays at 0 instead of going negative.
    const int width = std::max(0, pnlMain()->width() - kLeft - kRightGap);
    NvkAudioProgress()->setGeometry(kLeft, kStripTop, width, kStripHeight);
    btnPlay()->move(24, kButtonsTop);
    btnPause()->move(59, kButtonsTop);
    btnStop()->move(87, kButtonsTop);
    JvSpeedButton1_->move(135, kButtonsTop);
    JvSpeedButton2_->move(169, kButtonsTop);
    GroupBox1_->setGeometry(kLeft, kGroupTop, width, kGroupHeight);
}

bool TFrmFidelosPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // The inherited window places its controls first; this one then puts them in its own rows.
    const bool handled = TFrmAudioPlayer::eventFilter(watched, event);
    if (watched == pnlMain() && event->type() == QEvent::Resize)
        PlaceControls();
    return handled;
}

// The base class decides first; a cut in progress can only turn its answer into a refusal. Closing
// then would take away the window that btnGeneraClick still works with.
void TFrmFidelosPlayer::BeforeCancel(bool &CanClose)
{
    TFrmAudioPlayer::BeforeCancel(CanClose);
    if (FGenerating)
        CanClose = false;
}

// This override and the next two may be called in any order, as each one recomputes the limits
// from what is set so far and the last call leaves them complete. Each also puts the editors back
// to the proposed times, so times typed before the call are lost.
void TFrmFidelosPlayer::OpenFile(const QString &FileName)
{
    TFrmAudioPlayer::OpenFile(FileName);
    RefreshLimits();
}

void TFrmFidelosPlayer::SetTimeOffset(const QDateTime &Value)
{
    TFrmAudioPlayer::SetTimeOffset(Value);
    RefreshLimits();
}

void TFrmFidelosPlayer::SetStartSecond(qint64 Value)
{
    TFrmAudioPlayer::SetStartSecond(Value);
    RefreshLimits();
}

// The root is the folder above the one that holds the file: "/rec/day/10.m4a" gives "/rec/". The
// file system's own root already ends with a slash, hence the test before one is added.
QString TFrmFidelosPlayer::RecordingsRoot() const
{
    const QString ownFolder = QFileInfo(FileName()).absolutePath();
    QString root = QFileInfo(ownFolder).absolutePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

// The index is kept between calls and rebuilt only when the open file lies under another root. A
// rebuild destroys the old index, so the reference returned should not be held across a change of
// file.
IndiceGrabaciones &TFrmFidelosPlayer::Archive()
{
    const QString root = RecordingsRoot();
    if (!archive_ || archive_->Root() != root)
        archive_ = std::make_unique<IndiceGrabaciones>(root);
    return *archive_;
}

QDateTime TFrmFidelosPlayer::FileStart() const
{
    // Without a clock offset the recording is taken to start at the zero moment, as an unset date-time.
    const QDateTime offset = GetTimeOffset();
    return offset.isValid() ? offset : AppContext::wallClock(QDate(1899, 12, 30), QTime(0, 0));
}

Grabacion TFrmFidelosPlayer::CurrentRecording() const { return {FileName(), FileStart()}; }

QDateTime TFrmFidelosPlayer::FileEnd() const
{
    // The length is taken to the millisecond first, so that 3600 s held as 3599.9999… counts as 3600.
    const qint64 lengthMs = std::llround(NvkDXPlayer()->GetDuration() * 1000.0);
    // The division drops the part of a second left over: 3599.6 s ends at 3599, while 3599.9999 s
    // has already been rounded to 3600.
    return FileStart().addSecs(lengthMs / 1000);
}

qint64 TFrmFidelosPlayer::PositionMs() const { return std::llround(NvkDXPlayer()->GetPosition() * 1000.0); }

// The editors stop at 23:59:59 of the day on which the last recording starts. If that one runs
// from 23:30 to 00:30, they end at 23:59:59; if a further one starts at 00:00 and ends at 01:00,
// they reach 01:00.
QDateTime TFrmFidelosPlayer::EditorsLatest() const
{
    const QDateTime lastDayEnd = AppContext::wallClock(FLastStart.date(), QTime(23, 59, 59));
    return std::min(FSpanEnd, lastDayEnd);
}

void TFrmFidelosPlayer::SetEditorMoment(QTimeEdit *Editor, const QDateTime &Value) const
{
    // std::clamp needs its lower bound not to exceed the upper one, which the inner max
    // guarantees. Only the time of day is stored; EditorMoment works out the day again.
    Editor->setTime(std::clamp(Value, FSpanStart, std::max(FSpanStart, EditorsLatest())).time());
}

// This goes by EditorsLatest and not by FSpanEnd, so a single recording that runs past midnight
// does not count as crossing it.
bool TFrmFidelosPlayer::EditorsCrossMidnight() const { return EditorsLatest().date() > FSpanStart.date(); }

QDateTime TFrmFidelosPlayer::EditorMoment(const QTimeEdit *Editor) const
{
    // In a stretch from 23:00 to 01:00, 23:30 belongs to the first day, and 00:30, being earlier
    // than 23:00, to the next one.
    const bool nextDay = EditorsCrossMidnight() && Editor->time() < FSpanStart.time();
    return AppContext::wallClock(FSpanStart.date().addDays(nextDay ? 1 : 0), Editor->time());
}

// Starts the stretch over from the open recording alone, dropping whatever GoTo had added. The
// order matters: ReachEnd may move the end, ShowLimits then gives the editors their range, and
// only after that can they take the new times, because a QTimeEdit does not hold a time outside
// its range.
void TFrmFidelosPlayer::RefreshLimits()
{
    FSpanStart = FileStart();
    FSpanEnd = FileEnd();
    FLastStart = FSpanStart;
    FOpenedOn = FileName();
    // A proposed clip ends at its own end plus the margin; without a proposal the end of the
    // recording is used.
    const QDateTime proposedEnd = propuesta_.fin.isValid() ? propuesta_.fin.addSecs(propuesta_.margen) : FSpanEnd;
    ReachEnd(proposedEnd);
    ShowLimits();
    SetEditorMoment(edTimeInicio_, FSpanStart.addSecs(StartSecond()));
    SetEditorMoment(edTimeFin_, proposedEnd);
}

// Extends the stretch by at most one recording, and only when End lies beyond the current end. If
// there is no next recording, or its length cannot be read, the stretch stays as it was and
// SetEditorMoment later brings the proposed end back inside it.
void TFrmFidelosPlayer::ReachEnd(const QDateTime &End)
{
    Grabacion next;
    if (End <= FSpanEnd || !Archive().NextRecording(CurrentRecording(), NvkDXPlayer()->GetDuration(), next))
        return;
    double seconds = 0;
    QString error;
    GetAudioDuration(next.Archivo, seconds, error);
    if (!error.isEmpty() || seconds <= 0)
        return;
    FLastStart = next.Inicio;
    FSpanEnd = next.Inicio.addSecs(std::llround(seconds * 1000.0) / 1000);
}

void TFrmFidelosPlayer::ShowLimits()
{
    lblHorarioLimite_->setText(QStringLiteral("Entre las ") + FSpanStart.toString(TimeFormat)
                               + QStringLiteral(" y las ") + FSpanEnd.toString(TimeFormat) + QLatin1Char('.'));
    // A time editor cannot run past midnight: across it the editors offer the whole day, and the checks
    // before a cut keep the clip within the stretch.
    const bool crossesMidnight = EditorsCrossMidnight();
    // For a stretch from 23:00 to 01:00 the earliest time would be later than the last, which is
    // no valid range for an editor, so the whole day is offered.
    const QTime earliest = crossesMidnight ? QTime(0, 0) : FSpanStart.time();
    const QTime last = crossesMidnight ? QTime(23, 59, 59) : std::max(FSpanStart, EditorsLatest()).time();
    // Widening the range first keeps the times the editors hold.
    for (QTimeEdit *editor : {edTimeInicio_, edTimeFin_}) {
        const QTime held = editor->time();
        editor->setTimeRange(earliest, last);
        editor->setTime(held);
    }
}

void TFrmFidelosPlayer::btnSetinicioClick()
{
    // The start is rounded down and the end, in btnSetFinClick, up, so the clip includes the
    // position it was taken from: at 12.3 s the start becomes second 12 and the end second 13.
    SetEditorMoment(edTimeInicio_, FileStart().addSecs(PositionMs() / 1000));
}

void TFrmFidelosPlayer::btnSetFinClick()
{
    SetEditorMoment(edTimeFin_, FileStart().addSecs((PositionMs() + 999) / 1000));
}

void TFrmFidelosPlayer::Seek(qint64 DeltaSeconds)
{
    // The target is counted from the start of the open file and may fall outside it. At 4 s into a
    // file that starts at 10:00:00, a jump of -10 gives -6000 ms, which is 09:59:54 in the
    // recording before.
    const qint64 target = PositionMs() + DeltaSeconds * 1000;
    if (target >= 0 && target <= std::llround(NvkDXPlayer()->GetDuration() * 1000.0)) {
        NvkDXPlayer()->SetPosition(double(target) / 1000.0);
        return;
    }
    // Past either end: into the recording before or after this one, when the archive has it.
    Grabacion neighbour;
    const bool found = target < 0
                           ? Archive().PreviousRecording(CurrentRecording(), neighbour)
                           : Archive().NextRecording(CurrentRecording(), NvkDXPlayer()->GetDuration(), neighbour);
    // The target is passed as a clock moment because an offset into this file means nothing in the
    // neighbour. With no neighbour the jump does nothing and the position stays.
    if (found)
        GoTo(neighbour, FileStart().addMSecs(target), NvkDXPlayer()->IsPlaying());
}

void TFrmFidelosPlayer::JvSpeedButton1Click() { Seek(kJumpBack); }

void TFrmFidelosPlayer::JvSpeedButton2Click() { Seek(kJumpAhead); }

bool TFrmFidelosPlayer::ContinueAfterEnd()
{
    // While UserTouched() is false, playback runs on by itself only from the recording that was
    // opened. At the end of the one after it, FileName() no longer equals FOpenedOn and playback
    // stops there.
    if (!UserTouched() && FileName() != FOpenedOn)
        return false;
    const double seconds = NvkDXPlayer()->GetDuration();
    Grabacion next;
    if (!Archive().NextRecording(CurrentRecording(), seconds, next))
        return false;
    // The player is still telling its stop: it goes on once that is done.
    const QDateTime end = FileStart().addMSecs(std::llround(seconds * 1000.0));
    // The recording and the moment are captured by value, since the call runs after this method
    // has returned. With the window as the context object, Qt drops the call if the window is
    // destroyed first.
    QMetaObject::invokeMethod(
        this, [this, next, end] { GoTo(next, end, true); }, Qt::QueuedConnection);
    return true;
}

void TFrmFidelosPlayer::GoTo(const Grabacion &Recording, const QDateTime &At, bool Playing)
{
    // The base versions are called on purpose: this class's own overrides would run RefreshLimits,
    // which shrinks the stretch to one recording and resets the times the user has set.
    TFrmAudioPlayer::OpenFile(Recording.Archivo);
    TFrmAudioPlayer::SetTimeOffset(Recording.Inicio);
    const qint64 lengthMs = std::llround(NvkDXPlayer()->GetDuration() * 1000.0);
    // Recordings may have a gap between them: if the next one starts at 11:00:02 and At is
    // 11:00:00, the difference of -2000 ms is raised to 0 and playback starts at its beginning.
    NvkDXPlayer()->SetPosition(double(std::clamp(Recording.Inicio.msecsTo(At), qint64(0), lengthMs)) / 1000.0);
    NvkAudioProgress()->SetPosition(NvkDXPlayer()->GetPosition());
    // Moving between recordings only widens the stretch. Going back lowers its start, and its end
    // moves only for a recording that starts later than the last one reached, since FileEnd()
    // speaks of the file now open.
    FSpanStart = std::min(FSpanStart, Recording.Inicio);
    if (Recording.Inicio > FLastStart) {
        FLastStart = Recording.Inicio;
        FSpanEnd = FileEnd();
    }
    ShowLimits();
    if (Playing)
        NvkDXPlayer()->Play();
}

QString TFrmFidelosPlayer::NombrePropuesto(const QDateTime &ClipStart) const
{
    const QString extension = QFileInfo(FileName()).suffix();
    const QString sufijo = extension.isEmpty() ? QString() : QLatin1Char('.') + extension;
    // Without a proposal the name is just the clip's start. With one it comes from the proposed
    // start, so changing the time in the editor does not change the suggested name.
    if (!propuesta_.inicio.isValid())
        return ClipStart.toString(QStringLiteral("yyyyMMddHHmmss")) + sufijo;
    // The batch's name, with the recording's extension as the cut gives it.
    const QString carpeta = QFileInfo(propuesta_.carpeta).isDir() ? propuesta_.carpeta : QDir::homePath();
    QString nombre = NombreFidelo(carpeta, propuesta_.nombreEstacion, propuesta_.inicio);
    // This removes four characters unseen, so it relies on NombreFidelo ending its names in
    // ".m4a"; another ending there has to be matched here.
    nombre.chop(QStringLiteral(".m4a").size());
    return nombre + sufijo;
}

void TFrmFidelosPlayer::btnGeneraClick()
{
    const QDateTime clipStart = EditorMoment(edTimeInicio_);
    const QDateTime clipEnd = EditorMoment(edTimeFin_);

    // The problems are gathered first, so the user sees them all at once. These checks matter most
    // across midnight, where the editors accept any time: in a stretch from 23:00 to 01:00, 12:00
    // is read as noon of the next day and is refused as an end.
    QStringList problems;
    if (FSpanStart > clipStart)
        problems << QStringLiteral("La hora de inicio no puede ser menor a ") + FSpanStart.toString(TimeFormat);
    if (clipEnd > FSpanEnd)
        problems << QStringLiteral("La hora de fin no puede ser mayor a ") + FSpanEnd.toString(TimeFormat);
    // Equal times are refused too, as the clip would be empty.
    if (clipStart >= clipEnd)
        problems << QStringLiteral("La hora de inicio no puede ser mayor a la hora de fin");
    if (!problems.isEmpty()) {
        showErrorList(problems);
        return;
    }

    // One cut at a time, and the window stays open meanwhile: the save dialog and the cut both dispatch
    // events.
    FGenerating = true;
    btnGenera_->setEnabled(false);
    // The guard undoes both settings however the method is left, whether the dialog is cancelled,
    // the cut fails or an exception is thrown.
    const auto done = qScopeGuard([this] {
        FGenerating = false;
        btnGenera_->setEnabled(true);
    });
    QString destination =
        Prompts::handler().chooseSaveFile(QStringLiteral("Guardar fidelo como.."), NombrePropuesto(clipStart),
                                          QStringLiteral("*.m4a"), QStringLiteral(".m4a"));
    // An empty name means that no file was chosen, so the method ends without a cut or a message.
    if (!destination.isEmpty()) {
        // The folder is handed over before the cut starts, so the choice is passed on even when
        // the cut fails. The callback is optional and is tested before the call.
        if (propuesta_.guardaCarpeta)
            propuesta_.guardaCarpeta(QFileInfo(destination).absolutePath() + QLatin1Char('/'));
        QStringList errors;
        // The tool's settings are read anew for each clip, so a change in the INI file applies to
        // the next cut without reopening the window.
        HerramientaDeCorte tool(LeeConfiguracionMP4Box());
        if (CutClip(Archive(), tool, destination, 0, clipStart, clipStart.msecsTo(clipEnd), errors))
            Prompts::showMessage(QStringLiteral("El fidelo fué generado exitosamente."));
        else
            showErrorList(errors);
    }
}

#include "support/NvkProgress.h"

#include "platform/UserInterfaceThread.h"
#include "support/NvkProgressFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace {

// The one shared window and the window and control that had the focus when it was created. Guarded
// pointers: anything destroyed meanwhile is simply not touched.
struct SharedProgress {
    QPointer<TNvkfrmProgress> window;
    QPointer<QWidget> focusedForm;
    QPointer<QWidget> focusedControl;
};

SharedProgress &shared()
{
    static SharedProgress state;
    return state;
}

std::unique_ptr<ProgressDisplay> &installedDisplay()
{
    static std::unique_ptr<ProgressDisplay> display;
    return display;
}

// Frees the window and gives the focus back to where it was before the progress began.
void closeSharedWindow()
{
    SharedProgress &state = shared();
    delete state.window.data();
    if (state.focusedForm)
        state.focusedForm->activateWindow();
    if (state.focusedControl)
        state.focusedControl->setFocus();
    state.focusedForm.clear();
    state.focusedControl.clear();
}

// Lets pending window messages through, at most once every 10 ms: often enough for the window to repaint
// and the Cancel button to react at once, and cheap for a load that steps once per row of 100 000.
void ProcessPendingEvents()
{
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < 10)
        return;
    QCoreApplication::processEvents();
    sinceLast.start();
}

}  // namespace

void InstallProgressDisplay(std::unique_ptr<ProgressDisplay> display) { installedDisplay() = std::move(display); }

int BeginProgress(int Max, const QString &Text, int Levels, const QString &Caption, bool Cancelable)
{
    assertUserInterfaceThread();
    if (ProgressDisplay *display = installedDisplay().get())
        return display->Begin(Max, Text, Cancelable);
    SharedProgress &state = shared();
    const bool created = !state.window;
    if (created) {
        if (!state.focusedControl) {
            state.focusedForm = QApplication::activeWindow();
            state.focusedControl = QApplication::focusWidget();
        }
        state.window = new TNvkfrmProgress();  // no owner: freed by EndProgress(0)
    }
    state.window->setWindowTitle(Caption);
    try {
        return state.window->AddBar(Max, Text, Levels, false, Cancelable);
    } catch (...) {
        // A refused first level leaves no (hidden) window behind.
        if (created)
            closeSharedWindow();
        throw;
    }
}

void StepProgress(int Level, int Delta, const QString &Text)
{
    assertUserInterfaceThread();
    if (ProgressDisplay *display = installedDisplay().get())
        return display->Step(Level, Delta, Text);
    if (TNvkfrmProgress *window = shared().window) {
        window->StepBar(Level, Delta, Text);
        ProcessPendingEvents();
    }
}

void SetProgressPosition(int Level, int Value)
{
    assertUserInterfaceThread();
    if (ProgressDisplay *display = installedDisplay().get())
        return display->SetPosition(Level, Value);
    if (TNvkfrmProgress *window = shared().window) {
        window->SetBarPosition(Level, Value);
        ProcessPendingEvents();
    }
}

void SetProgressMax(int Level, int Value)
{
    assertUserInterfaceThread();
    if (ProgressDisplay *display = installedDisplay().get())
        return display->SetMax(Level, Value);
    if (TNvkfrmProgress *window = shared().window) {
        window->SetBarMax(Level, Value);
        QCoreApplication::processEvents();
    }
}

bool ProgressCancelled()
{
    assertUserInterfaceThread();
    if (const ProgressDisplay *display = installedDisplay().get())
        return display->Cancelled();
    const TNvkfrmProgress *window = shared().window;
    return window && window->Cancelled();
}

void EndProgress(int Level)
{
    assertUserInterfaceThread();
    if (ProgressDisplay *display = installedDisplay().get())
        return display->End(Level);
    if (TNvkfrmProgress *window = shared().window) {
        window->RemoveBarsFrom(Level);
        if (Level == 0)
            closeSharedWindow();
    }
}

bool ProgressWindowExists() { return !shared().window.isNull(); }

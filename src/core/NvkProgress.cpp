/*
 * Forwards the progress functions to a single display shared by the whole process. Until
 * InstallProgressDisplay replaces it, that display is a NoDisplay, so callers need not check for
 * one. The six progress functions go through display(), which asserts the thread first.
 */
#include "core/NvkProgress.h"

#include "platform/UserInterfaceThread.h"

namespace {

// Nowhere to show progress: levels are counted so that callers nest as usual, and nothing is cancelled.
class NoDisplay : public ProgressDisplay {
public:
    // Hands out the level before raising the count: 0 for the outermost operation, 1 for one
    // nested in it.
    int Begin(int, const QString &, int, const QString &, bool) override { return levels_++; }
    void Step(int, int, const QString &) override {}
    void SetPosition(int, int) override {}
    void SetMax(int, int) override {}
    bool Cancelled() const override { return false; }
    // Going back to Level also closes levels left open inside it: after End(1) the next Begin
    // returns 1 again.
    void End(int Level) override { levels_ = Level; }

private:
    int levels_ = 0;
};

std::unique_ptr<ProgressDisplay> &installedDisplay()
{
    static std::unique_ptr<ProgressDisplay> display = std::make_unique<NoDisplay>();
    return display;
}

ProgressDisplay &display()
{
    assertUserInterfaceThread();
    return *installedDisplay();
}

}  // namespace

void InstallProgressDisplay(std::unique_ptr<ProgressDisplay> display)
{
    // The pointer must not become null, since display() and ProgressWindowExists dereference it
    // unchecked.
    installedDisplay() = display ? std::move(display) : std::make_unique<NoDisplay>();
}

int BeginProgress(int Max, const QString &Text, int Levels, const QString &Caption, bool Cancelable)
{
    return display().Begin(Max, Text, Levels, Caption, Cancelable);
}

void StepProgress(int Level, int Delta, const QString &Text) { display().Step(Level, Delta, Text); }

void SetProgressPosition(int Level, int Value) { display().SetPosition(Level, Value); }

void SetProgressMax(int Level, int Value) { display().SetMax(Level, Value); }

bool ProgressCancelled() { return display().Cancelled(); }

void EndProgress(int Level) { display().End(Level); }

bool ProgressWindowExists() { return installedDisplay()->WindowShown(); }

#pragma once
// The six functions through which long operations show progress. Services include only this header;
// where the progress is shown is the installed ProgressDisplay: the shared progress window in the program
// (forms/ProgressWindowDisplay), the terminal in the command line, nothing when none is installed.
// User-interface thread only.

#include <QString>
#include <memory>

// Returns the caller's level, to pass to the other functions.
int BeginProgress(int Max, const QString &Text, int Levels = 3,
                  const QString &Caption = QStringLiteral("Por favor espere ..."), bool Cancelable = false);
void StepProgress(int Level, int Delta = 1, const QString &Text = QString());
void SetProgressPosition(int Level, int Value);
void SetProgressMax(int Level, int Value);
bool ProgressCancelled();
void EndProgress(int Level);

// Where the six functions show progress.
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual int Begin(int Max, const QString &Text, int Levels, const QString &Caption, bool Cancelable) = 0;
    virtual void Step(int Level, int Delta, const QString &Text) = 0;
    virtual void SetPosition(int Level, int Value) = 0;
    virtual void SetMax(int Level, int Value) = 0;
    virtual bool Cancelled() const = 0;
    virtual void End(int Level) = 0;
    // Whether a progress window is on the screen now.
    virtual bool WindowShown() const { return false; }
};
// Replaces the display; an empty pointer shows progress nowhere.
void InstallProgressDisplay(std::unique_ptr<ProgressDisplay> display);

// Whether a progress window is on the screen (the wait cursor leaves the mouse alone while it is).
bool ProgressWindowExists();

// Ends its level on every path out of a scope.
class ProgressScope {
public:
    ProgressScope(int Max, const QString &Text, bool Cancelable = false)
        : level_(BeginProgress(Max, Text, 3, QStringLiteral("Por favor espere ..."), Cancelable))
    {}
    ~ProgressScope() { EndProgress(level_); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;
    int level() const { return level_; }

private:
    int level_;
};

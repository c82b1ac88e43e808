#pragma once
// The six functions through which long operations show progress in the one shared progress window.
// Services include only this header; the window itself lives in NvkProgressFrm. User-interface thread only.

#include <QString>

// Returns the caller's level, to pass to the other functions.
int BeginProgress(int Max, const QString &Text, int Levels = 3,
                  const QString &Caption = QStringLiteral("Por favor espere ..."), bool Cancelable = false);
void StepProgress(int Level, int Delta = 1, const QString &Text = QString());
void SetProgressPosition(int Level, int Value);
void SetProgressMax(int Level, int Value);
bool ProgressCancelled();
void EndProgress(int Level);

// Whether the shared window exists (the wait cursor leaves the mouse alone while it does).
bool ProgressWindowExists();

// Ends its level on every path out of a scope.
class ProgressScope {
public:
    ProgressScope(int Max, const QString &Text, bool Cancelable = false)
        : level_(BeginProgress(Max, Text, 3, QStringLiteral("Por favor espere ..."), Cancelable)) {}
    ~ProgressScope() { EndProgress(level_); }
    ProgressScope(const ProgressScope &) = delete;
    ProgressScope &operator=(const ProgressScope &) = delete;
    int level() const { return level_; }

private:
    int level_;
};

#include "forms/ProgressWindowDisplay.h"

#include "forms/NvkProgressFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>

namespace {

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

// Guarded pointers: anything destroyed meanwhile is simply not touched.
class ProgressWindowDisplay : public ProgressDisplay {
public:
    int Begin(int Max, const QString &Text, int Levels, const QString &Caption, bool Cancelable) override
    {
        const bool created = !window_;
        if (created) {
            if (!focusedControl_) {
                focusedForm_ = QApplication::activeWindow();
                focusedControl_ = QApplication::focusWidget();
            }
            window_ = new TNvkfrmProgress();  // no owner: freed by End(0)
        }
        window_->setWindowTitle(Caption);
        try {
            return window_->AddBar(Max, Text, Levels, false, Cancelable);
        } catch (...) {
            // A refused first level leaves no (hidden) window behind.
            if (created)
                closeWindow();
            throw;
        }
    }

    void Step(int Level, int Delta, const QString &Text) override
    {
        if (window_) {
            window_->StepBar(Level, Delta, Text);
            ProcessPendingEvents();
        }
    }

    void SetPosition(int Level, int Value) override
    {
        if (window_) {
            window_->SetBarPosition(Level, Value);
            ProcessPendingEvents();
        }
    }

    void SetMax(int Level, int Value) override
    {
        if (window_) {
            window_->SetBarMax(Level, Value);
            QCoreApplication::processEvents();
        }
    }

    bool Cancelled() const override { return window_ && window_->Cancelled(); }

    void End(int Level) override
    {
        if (window_) {
            window_->RemoveBarsFrom(Level);
            if (Level == 0)
                closeWindow();
        }
    }

    bool WindowShown() const override { return !window_.isNull(); }

private:
    // Frees the window and gives the focus back to where it was before the progress began.
    void closeWindow()
    {
        delete window_.data();
        if (focusedForm_)
            focusedForm_->activateWindow();
        if (focusedControl_)
            focusedControl_->setFocus();
        focusedForm_.clear();
        focusedControl_.clear();
    }

    QPointer<TNvkfrmProgress> window_;
    QPointer<QWidget> focusedForm_;  // the window and control that had the focus when the window came
    QPointer<QWidget> focusedControl_;
};

}  // namespace

void InstallProgressWindow() { InstallProgressDisplay(std::make_unique<ProgressWindowDisplay>()); }

#pragma once
// Drives modal windows in widget tests: each step waits until a window with the given objectName is the
// active modal window, then runs its action. Actions run from a fresh event (not inside the polling), so an
// action may open another modal window whose own step then runs.

#include <QObject>
#include <QQueue>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

class ModalScript : public QObject {
public:
    ModalScript();

    // Adds a step for the modal window named Name.
    void when(const QString &Name, std::function<void(QWidget *)> Action);
    // Steps that ran, by window name, in order.
    QStringList ran;
    bool finished() const { return steps_.isEmpty(); }

    // Clicks the push button named Button inside Window.
    static void click(QWidget *Window, const QString &Button);

private:
    struct Step {
        QString name;
        std::function<void(QWidget *)> action;
    };
    void poll();

    QQueue<Step> steps_;
    QTimer timer_;
    bool pending_ = false;
};

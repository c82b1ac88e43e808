#pragma once
// Driving modal windows from a test, the one way the tests answer the windows they open.
//
// WhenModal<T>(step) runs step on the next modal window of class T once it is shown, while the test's own
// call is inside that window's exec(). The step closes it (or arranges for it to be closed). A step that
// never finds its window gives up after Timeout milliseconds and sets *Missed, so that the test can fail
// instead of hanging.

#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

template <class T>
void WhenModal(std::function<void(T *)> Step, bool *Missed = nullptr, int Timeout = 20000)
{
    auto *timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, clock, Step, Missed, Timeout] {
        auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            Step(window);
        } else if (clock->elapsed() > Timeout) {
            timer->stop();
            timer->deleteLater();
            if (Missed)
                *Missed = true;
        }
    });
    timer->start();
}

// Runs Step on every modal window of class T shown while the object lives (each one once).
template <class T>
class EveryModal {
public:
    explicit EveryModal(std::function<void(T *)> Step) : timer_(new QTimer)
    {
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, Step] {
            auto *window = qobject_cast<T *>(QApplication::activeModalWidget());
            if (window && window->isVisible() && window != last_) {
                last_ = window;
                ++count;
                Step(window);
            }
        });
        timer_->start();
    }

    int count = 0;

private:
    std::unique_ptr<QTimer> timer_;
    QPointer<QWidget> last_;  // cleared when that window goes, so a new one at its address counts
};

// A script of modal windows told apart by their objectName: each step waits until a window with the given
// name is the active modal window, then runs its action. Actions run from a fresh event (not inside the
// polling), so an action may open another modal window whose own step then runs.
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

/*
 * Answers modal windows in a scripted order while the test is blocked inside their exec(). A 5 ms
 * timer compares the active modal window with the step at the head of the queue; a match is
 * dequeued, recorded in ran, and its action is posted to the event loop.
 */
#include "common/ModalWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QtTest>

ModalScript::ModalScript()
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalScript::poll);
}

void ModalScript::when(const QString &Name, std::function<void(QWidget *)> Action)
{
    steps_.enqueue({Name, std::move(Action)});
    timer_.start();
}

void ModalScript::poll()
{
    if (steps_.isEmpty()) {
        timer_.stop();
        return;
    }
    // The window of the step before may still be up until its action has begun.
    if (pending_)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() != steps_.head().name || !modal->isVisible())
        return;
    Step step = steps_.dequeue();
    ran << step.name;
    QPointer<QWidget> window(modal);
    pending_ = true;
    QTimer::singleShot(0, this, [this, window, action = std::move(step.action)] {
        // Cleared before the action, so that polling can serve a window which the action itself
        // opens.
        pending_ = false;
        // The window may have been destroyed since the match; its action is then skipped.
        if (window)
            action(window);
    });
}

void ModalScript::click(QWidget *Window, const QString &Button)
{
    auto *button = Window->findChild<QAbstractButton *>(Button);
    QVERIFY2(button, qPrintable(QStringLiteral("no button ") + Button));
    button->click();
}

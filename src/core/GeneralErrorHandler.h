#pragma once
// The application's general error handler: an error that no one else handled is shown to the user in an
// error box with its message, and the program goes on.

#include <QApplication>
#include <exception>
#include <functional>

void ShowException(const std::exception &error);
// Runs a handler of the user's action and shows whatever error it raises, so that no exception leaves it.
void runShowingErrors(const std::function<void()> &handler);

// The application object of the program: any exception that escapes an event handler reaches
// ShowException instead of ending the process.
class FidelosApplication : public QApplication {
public:
    FidelosApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    bool notify(QObject *receiver, QEvent *event) override;
};

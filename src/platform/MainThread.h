#pragma once
// The hand-off of work to the user-interface thread (Qt's main thread). Any thread.

#include <QCoreApplication>
#include <functional>

bool EsHiloPrincipal();
// Stops a debug build where a service meant for the user-interface thread is entered on another thread
// (without an application there is no such thread to keep to).
inline void assertUserInterfaceThread()
{
    Q_ASSERT_X(EsHiloPrincipal() || !QCoreApplication::instance(), "assertUserInterfaceThread",
               "user-interface thread only");
}
// Runs Procedimiento on the main thread: at once when called there, otherwise queued to it while the
// caller waits. An exception thrown by Procedimiento reaches the caller.
void EjecutaEnHiloPrincipal(const std::function<void()> &Procedimiento);

#pragma once
// The hand-off of work to the user-interface thread (Qt's main thread). Any thread.

#include <functional>

bool EsHiloPrincipal();
// Runs Procedimiento on the main thread: at once when called there, otherwise queued to it while the
// caller waits. An exception thrown by Procedimiento reaches the caller.
void EjecutaEnHiloPrincipal(const std::function<void()> &Procedimiento);

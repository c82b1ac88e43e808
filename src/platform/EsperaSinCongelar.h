#pragma once
// Waiting for a blocking call (a server that may be slow or silent) without freezing the windows: the call
// runs on a worker thread while the calling user-interface thread keeps painting and running its timers.
// User input is held back meanwhile, so nothing can start a second operation on the same resource.

#include <functional>

// Runs Trabajo and returns when it has finished; an exception it throws reaches the caller. On the
// user-interface thread Trabajo runs on a worker thread while a local event loop waits (paint and timer
// events only); on any other thread, or without an application, it simply runs.
void EsperaSinCongelar(const std::function<void()> &Trabajo);

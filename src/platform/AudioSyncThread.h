#pragma once
// The engine's sync thread: calls the syncs that came due, one after another, in the order they came.
// A sync removed (or whose stream was freed) before its turn is not called. Internal to the engine.

#include "platform/AudioChannel.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class AudioSyncThread {
public:
    AudioSyncThread();
    // Waits for the sync being called; on the main thread it keeps handling events meanwhile, since a sync
    // may be waiting for the main thread.
    ~AudioSyncThread();
    AudioSyncThread(const AudioSyncThread &) = delete;
    AudioSyncThread &operator=(const AudioSyncThread &) = delete;

    void post(std::vector<DueSync> &&due);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<DueSync> queue_;
    bool stopping_ = false;
    bool finished_ = false;
    std::thread thread_;
};

#pragma once
// The output thread's watchdog: the thread marks the stretches it spends in the sound server; one that
// lasts beyond the deadline gives the output up, once: every stream handed to it that still plays stops
// where it was heard, with its device-failure syncs due. Internal to the engine.
//
// A thread left in the sound server keeps the sound library from being torn down: its clean-up at exit
// would abort the program. Once a thread is left behind, the process ends without that clean-up (after
// everything else of the program is done, with the exit status it was given).

#include "platform/AudioChannel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class AudioOutputWatch {
public:
    using DueHandler = std::function<void(std::vector<DueSync> &&)>;

    explicit AudioOutputWatch(DueHandler onDue) : onDue_(std::move(onDue)) {}

    // The output thread's calls into the sound server, as a pair around them (they may nest).
    void enter();
    void leave();
    // A stream the output serves.
    void track(const std::weak_ptr<AudioChannel> &channel);

    // The watchdog's own thread: runs until stop, or until it gives the output up.
    void run();
    void stop();

    // Gives the output up without failing its streams (its thread is left behind at shutdown).
    void abandon();
    bool givenUp() const { return givenUp_; }

private:
    void failStreams();

    const DueHandler onDue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int depth_ = 0;
    std::chrono::steady_clock::time_point since_;
    bool stopping_ = false;
    std::vector<std::weak_ptr<AudioChannel>> channels_;
    std::atomic<bool> givenUp_{false};
};

// Marks a stretch of the output thread in the sound server.
class AudioServerCall {
public:
    explicit AudioServerCall(AudioOutputWatch &watch) : watch_(watch) { watch_.enter(); }
    ~AudioServerCall() { watch_.leave(); }
    AudioServerCall(const AudioServerCall &) = delete;
    AudioServerCall &operator=(const AudioServerCall &) = delete;

private:
    AudioOutputWatch &watch_;
};

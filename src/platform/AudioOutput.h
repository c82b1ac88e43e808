#pragma once
// The engine's output thread: feeds every playing stream either to its sound card (a QAudioSink written to
// by this thread) or, on the "no sound" device, to a clock that consumes the samples in real time. Every
// few milliseconds it moves the heard positions forward and hands the syncs that came due to the sync
// thread. Internal to the engine.
//
// Sound cards are created, written to, stopped and destroyed on this thread only, never while a stream's
// mutex is held: a sink may run the thread's event loop (Qt's PulseAudio sink does so when destroyed), and
// nothing it runs meanwhile may find a lock taken or a half-done tick.

#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "platform/AudioChannel.h"

class AudioOutputPump;

class AudioOutput {
public:
    using DueHandler = std::function<void(std::vector<DueSync> &&)>;

    explicit AudioOutput(DueHandler onDue);
    // Closes every sound card on the output thread, then stops the thread. Never call it on that thread.
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Makes sure the thread serves the channel (call after its state or generation changed).
    void watch(const std::shared_ptr<AudioChannel> &channel);

private:
    QThread thread_;
    AudioOutputPump *pump_ = nullptr;  // lives in thread_; deleted once the thread has finished
};

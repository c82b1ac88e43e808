#pragma once
// The engine's output thread: feeds every playing stream either to its sound card (a QAudioSink written to
// by this thread) or, on the "no sound" device, to a clock that consumes the samples in real time. Every
// few milliseconds it moves the heard positions forward and hands the syncs that came due to the sync
// thread. Internal to the engine.
//
// Sound cards are created, written to, stopped and destroyed on this thread only, never while a stream's
// mutex is held: a sink may run the thread's event loop (Qt's PulseAudio sink does so when destroyed), and
// nothing it runs meanwhile may find a lock taken or a half-done tick.
//
// A sound server can keep a sink call from ever returning (the server killed while a sink opens, an output
// removed under it). A watchdog gives the output up when a call has not returned in time: every stream it
// served stops where it was heard and its device-failure syncs come due; the thread is left to itself and
// the engine plays on a new output from then on. Nothing ever waits for the thread without a limit.

#include <QThread>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/AudioChannel.h"

class AudioOutputPump;
class AudioOutputWatch;

class AudioOutput {
public:
    using DueHandler = std::function<void(std::vector<DueSync> &&)>;

    explicit AudioOutput(DueHandler onDue);
    // Closes every sound card on the output thread, then stops the thread, waiting a bounded time: a thread
    // held in the sound server beyond that is left behind. Never call it on that thread.
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Makes sure the thread serves the channel (call after its state or generation changed).
    void watch(const std::shared_ptr<AudioChannel> &channel);
    // The sound server held the thread too long: this output plays nothing any more.
    bool givenUp() const;

private:
    std::shared_ptr<AudioOutputWatch> watch_;  // shared with the thread, which may outlive this object
    std::thread watchdog_;
    QThread *thread_ = nullptr;        // deleted once finished; left behind when it never finishes
    AudioOutputPump *pump_ = nullptr;  // lives in thread_; deleted with it
};

#pragma once
// The engine's output thread: feeds every playing stream either to its sound card (QAudioSink, pulling
// from the stream) or, on the "no sound" device, to a clock that consumes the samples in real time. Every
// few milliseconds it moves the heard positions forward and hands the syncs that came due to the sync
// thread. Internal to the engine.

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
    ~AudioOutput();  // stops the thread; sound cards are closed there
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Makes sure the thread serves the channel (call after its state or generation changed).
    void watch(const std::shared_ptr<AudioChannel> &channel);

private:
    QThread thread_;
    AudioOutputPump *pump_ = nullptr;  // lives in thread_, deleted when it finishes
};

#pragma once
// One open stream of the audio engine: its decoder, its playing state and its syncs. Shared between the
// API functions (any thread), the output thread that plays it and the sync thread; every member below the
// mutex is guarded by it. Internal to the engine.

#include "platform/AudioDecoder.h"
#include "platform/AudioEngine.h"

#include <QAudioDevice>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class AudioChannel;

// A sync that came due, to be called on the sync thread once the channel is unlocked.
struct DueSync {
    std::weak_ptr<AudioChannel> channel;
    AudioEngine::HSTREAM handle = 0;
    AudioEngine::HSYNC sync = 0;
    AudioEngine::SyncProc proc;
};

class AudioChannel : public std::enable_shared_from_this<AudioChannel> {
public:
    enum class State { Stopped, Playing, Paused };

    AudioChannel(AudioEngine::HSTREAM handle, int device, bool playsByClock, const QAudioDevice &output)
        : handle(handle), device(device), playsByClock(playsByClock), output(output) {}

    const AudioEngine::HSTREAM handle;
    const int device;
    const bool playsByClock;   // the "no sound" device: consumed by the output thread's clock
    const QAudioDevice output; // the sound card otherwise

    std::mutex mutex;
    AudioDecoder decoder;
    uint32_t flags = 0;
    State state = State::Stopped;
    int64_t heard = 0;          // frame heard last: the position of a playing stream
    uint64_t generation = 0;    // changes whenever what is queued for output becomes stale
    float volume = 1.0f;
    bool exhausted = false;     // the decoder gave all it had (without looping)

    struct Sync {
        AudioEngine::HSYNC id;
        uint32_t type;
        int64_t frame;          // position syncs
        AudioEngine::SyncProc proc;
    };
    std::vector<Sync> syncs;

    int bytesPerFrame() const { return 2 * decoder.channels(); }
    bool isDecodingStream() const { return flags & AudioEngine::BASS_STREAM_DECODE; }

    // All of these expect the mutex held.
    // Reads frames for output: loops at the end when the loop flag is set (the end sync comes due),
    // keeps the peak history for levels. Returns the frames read (fewer at the end).
    int64_t pullLocked(int16_t *buffer, int64_t frames, std::vector<DueSync> &due);
    // Moves the heard position forward, bringing due position syncs; at the end of a stream that is
    // not looping (drained), the stream stops and the end sync comes due.
    void advanceHeardLocked(int64_t newHeard, bool drained, std::vector<DueSync> &due);
    // Moves decoding and the heard position to frame; false when the decoder refuses.
    bool seekLocked(int64_t frame);
    uint32_t levelLocked() const;

private:
    void dueOfType(uint32_t type, std::vector<DueSync> &due);
    void notePeaks(const int16_t *samples, int64_t frames, int64_t firstFrame);

    struct Peak {
        int64_t frame;          // first frame of a short block of output
        int64_t frames;
        uint16_t left, right;
    };
    std::deque<Peak> peaks_;
};

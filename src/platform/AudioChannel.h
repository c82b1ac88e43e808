#pragma once
// One open stream of the audio engine: its decoder, its playing state and its syncs. Shared between the
// API functions (any thread), the output thread that plays it and the sync thread; every member below the
// mutex is guarded by it. Internal to the engine.

#include "platform/AudioDecoder.h"
#include "platform/AudioEngine.h"

#include <QByteArray>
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

    AudioChannel(AudioEngine::HSTREAM handle, int device, bool playsByClock, const QByteArray &outputId)
        : handle(handle),
          device(device),
          playsByClock(playsByClock),
          outputId(outputId)
    {}

    const AudioEngine::HSTREAM handle;
    const int device;
    const bool playsByClock;  // the "no sound" device: consumed by the output thread's clock
    // The sound card otherwise, looked up again at every start (an unplugged card is not used again): empty
    // for the system's default output of that moment.
    const QByteArray outputId;

    std::mutex mutex;
    AudioDecoder decoder;
    uint32_t flags = 0;
    State state = State::Stopped;
    int64_t heard = 0;        // frame of the file heard last: the position of a playing stream
    uint64_t generation = 0;  // changes whenever what was handed to the output becomes stale
    float volume = 1.0f;
    bool exhausted = false;  // the decoder gave all it had (without looping)

    struct Sync {
        AudioEngine::HSYNC id;
        uint32_t type;
        int64_t frame;  // position syncs
        AudioEngine::SyncProc proc;
    };
    std::vector<Sync> syncs;

    int bytesPerFrame() const { return 2 * decoder.channels(); }
    bool isDecodingStream() const { return flags & AudioEngine::BASS_STREAM_DECODE; }

    // All of these expect the mutex held.
    // Reads frames for output: loops at the end when the loop flag is set, keeps the peak history for
    // levels and notes which frames of the file go out in which order. Returns the frames read (fewer at
    // the end).
    int64_t pullLocked(int16_t *buffer, int64_t frames);
    // Frames handed to the output since it last started afresh.
    int64_t handedOutLocked() const { return handedOut_; }
    // The output has played its first `played` frames (counted since it last started afresh): the heard
    // position moves forward through the file frames that went out, never back. Position syncs met on
    // the way and the end sync of each loop come due; when a stream that does not loop has been heard to
    // its end, it stops and the end sync comes due.
    void advanceHeardLocked(int64_t played, std::vector<DueSync> &due);
    // Moves decoding and the heard position to frame; false when the decoder refuses.
    bool seekLocked(int64_t frame);
    // What was handed to the output is dropped: the output starts afresh from the decoder's position.
    void restartOutputLocked();
    // The sound output failed: the stream stops where it was heard and the device-failure syncs come due.
    void failLocked(std::vector<DueSync> &due);
    uint32_t levelLocked() const;

private:
    void dueOfType(uint32_t type, std::vector<DueSync> &due);
    void notePeaks(const int16_t *samples, int64_t frames, int64_t firstFrame);
    void positionSyncsDue(int64_t fromFrame, int64_t toFrame, std::vector<DueSync> &due);

    struct Peak {
        int64_t frame;  // first frame of a short block of output
        int64_t frames;
        uint16_t left, right;
    };
    std::deque<Peak> peaks_;

    // Consecutive file frames handed to the output, in the order they are heard.
    struct Run {
        int64_t outputStart;  // counted since the output last started afresh
        int64_t fileStart;
        int64_t frames;
        bool afterLoop;  // the stream looped back to the start right before this run
    };
    std::deque<Run> runs_;
    int64_t handedOut_ = 0;
    int64_t played_ = 0;
    bool loopPending_ = false;  // the next run starts after a loop
};

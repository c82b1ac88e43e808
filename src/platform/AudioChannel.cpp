/*
 * Feeds decoded frames to an output and works out from the output's progress what has been heard.
 * pullLocked hands frames out and records them as runs, which map output frames to file frames;
 * advanceHeardLocked walks those runs, moves the heard position and collects the syncs that came
 * due. The caller holds the mutex throughout and runs the collected syncs after unlocking. Seeking
 * or failing drops the runs and changes the generation.
 */
#include "platform/AudioChannel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Levels are peaks over the last 20 ms heard, from blocks of about 5 ms.
constexpr int kLevelWindowMs = 20;
constexpr int kPeakBlockMs = 5;
// Enough history to cover the level window behind a sound card's buffer.
constexpr size_t kMaxPeakBlocks = 400;

// Samples are widened to int before abs, since -32768 has no positive counterpart in 16 bits; the
// result 32768 still fits uint16_t.
uint16_t peakOf(const int16_t *samples, int64_t frames, int channels, int side)
{
    int peak = 0;
    for (int64_t i = 0; i < frames; ++i)
        peak = std::max(peak, std::abs(int(samples[i * channels + side])));
    return uint16_t(std::min(peak, 32768));
}

}  // namespace

void AudioChannel::dueOfType(uint32_t type, std::vector<DueSync> &due)
{
    for (const Sync &sync : syncs)
        if (sync.type == type)
            due.push_back(DueSync{weak_from_this(), handle, sync.id, sync.proc});
}

void AudioChannel::notePeaks(const int16_t *samples, int64_t frames, int64_t firstFrame)
{
    const int channels = decoder.channels();
    // At 44100 Hz a block is 44100 * 5 / 1000 = 220 frames; the minimum of 1 keeps the loop below
    // moving.
    const int64_t block = std::max<int64_t>(1, int64_t(decoder.sampleRate()) * kPeakBlockMs / 1000);
    for (int64_t done = 0; done < frames; done += block) {
        const int64_t count = std::min(block, frames - done);
        const int16_t *at = samples + done * channels;
        const uint16_t left = peakOf(at, count, channels, 0);
        const uint16_t right = channels > 1 ? peakOf(at, count, channels, 1) : left;
        peaks_.push_back(Peak{firstFrame + done, count, left, right});
    }
    while (peaks_.size() > kMaxPeakBlocks)
        peaks_.pop_front();
}

int64_t AudioChannel::pullLocked(int16_t *buffer, int64_t frames)
{
    int64_t done = 0;
    bool loopedEmpty = false;
    while (done < frames) {
        const int64_t first = decoder.positionFrames();
        const int64_t got = decoder.read(buffer + done * decoder.channels(), frames - done);
        if (got > 0) {
            notePeaks(buffer + done * decoder.channels(), got, first);
            Run *last = runs_.empty() ? nullptr : &runs_.back();
            // A run grows only while both the file frames and the output frames join up. A loop
            // starts a new run even if they do, so that its end sync has a place to come due.
            if (last && !loopPending_ && last->fileStart + last->frames == first
                && last->outputStart + last->frames == handedOut_)
                last->frames += got;
            else
                runs_.push_back(Run{handedOut_, first, got, loopPending_});
            loopPending_ = false;
            handedOut_ += got;
            done += got;
            loopedEmpty = false;
            continue;
        }
        // The end (or data that cannot be decoded): loop back or stop feeding.
        if ((flags & AudioEngine::BASS_SAMPLE_LOOP) && !loopedEmpty && decoder.seek(0)) {
            loopPending_ = true;
            loopedEmpty = true;  // a stream that gives nothing even from the start ends here
            continue;
        }
        // When the last frame exactly fills the buffer, this is not reached until the next pull,
        // which reads nothing.
        exhausted = true;
        break;
    }
    return done;
}

void AudioChannel::positionSyncsDue(int64_t fromFrame, int64_t toFrame, std::vector<DueSync> &due)
{
    for (const Sync &sync : syncs)
        if (sync.type == AudioEngine::BASS_SYNC_POS && sync.frame >= fromFrame && sync.frame < toFrame)
            due.push_back(DueSync{weak_from_this(), handle, sync.id, sync.proc});
}

void AudioChannel::advanceHeardLocked(int64_t played, std::vector<DueSync> &due)
{
    // A count below the last one, or beyond what was handed out, is brought into range, so the
    // heard position cannot run back or ahead.
    played = std::clamp(played, played_, handedOut_);
    for (const Run &run : runs_) {
        const int64_t runEnd = run.outputStart + run.frames;
        if (runEnd <= played_ || run.outputStart >= played)
            continue;
        // True just once per loop: on the call whose progress first enters the run.
        if (run.afterLoop && run.outputStart >= played_)
            dueOfType(AudioEngine::BASS_SYNC_END, due);
        // For a run with outputStart 0, fileStart 1000 and 500 frames, going from 100 to 300
        // played covers file frames 1100 up to 1300. A sync at 1300 is left for the next call, so
        // it cannot come due twice.
        const int64_t from = run.fileStart + std::max<int64_t>(0, played_ - run.outputStart);
        const int64_t to = run.fileStart + std::min(run.frames, played - run.outputStart);
        positionSyncsDue(from, to, due);
        heard = to;
    }
    played_ = played;
    // Runs heard to their end are forgotten; the last one stays to tell where the next one joins.
    while (runs_.size() > 1 && runs_.front().outputStart + runs_.front().frames <= played_)
        runs_.pop_front();
    if (exhausted && played_ >= handedOut_ && state == State::Playing) {
        state = State::Stopped;
        heard = decoder.positionFrames();
        peaks_.clear();
        dueOfType(AudioEngine::BASS_SYNC_END, due);
    }
}

bool AudioChannel::seekLocked(int64_t frame)
{
    // When the decoder refuses, the channel's own fields stay as they were.
    if (!decoder.seek(frame))
        return false;
    heard = frame;
    exhausted = false;
    peaks_.clear();
    restartOutputLocked();
    return true;
}

void AudioChannel::restartOutputLocked()
{
    // The output's count starts again at zero, so the next played value must be counted from here
    // too.
    runs_.clear();
    handedOut_ = 0;
    played_ = 0;
    loopPending_ = false;
    ++generation;
}

void AudioChannel::failLocked(std::vector<DueSync> &due)
{
    state = State::Stopped;
    peaks_.clear();
    // What was decoded but not heard is played again when the stream plays again.
    if (decoder.positionFrames() != heard)
        seekLocked(heard);
    else
        restartOutputLocked();
    dueOfType(AudioEngine::BASS_SYNC_DEV_FAIL, due);
}

uint32_t AudioChannel::levelLocked() const
{
    // At 44100 Hz the window is 882 frames. Blocks already decoded but still waiting in the output
    // start at or after heard and are skipped.
    const int64_t window = int64_t(decoder.sampleRate()) * kLevelWindowMs / 1000;
    uint16_t left = 0, right = 0;
    for (const Peak &peak : peaks_) {
        if (peak.frame + peak.frames <= heard - window || peak.frame >= heard)
            continue;
        left = std::max(left, peak.left);
        right = std::max(right, peak.right);
    }
    return uint32_t(left) | (uint32_t(right) << 16);
}

#include "platform/AudioChannel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Levels are peaks over the last 20 ms heard, from blocks of about 5 ms.
constexpr int kLevelWindowMs = 20;
constexpr int kPeakBlockMs = 5;
// Enough history to cover the level window behind a sound card's buffer.
constexpr size_t kMaxPeakBlocks = 400;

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

int64_t AudioChannel::pullLocked(int16_t *buffer, int64_t frames, std::vector<DueSync> &due)
{
    int64_t done = 0;
    bool loopedEmpty = false;
    while (done < frames) {
        const int64_t first = decoder.positionFrames();
        const int64_t got = decoder.read(buffer + done * decoder.channels(), frames - done);
        if (got > 0) {
            notePeaks(buffer + done * decoder.channels(), got, first);
            done += got;
            loopedEmpty = false;
            continue;
        }
        // The end (or data that cannot be decoded): loop back or stop feeding.
        if ((flags & AudioEngine::BASS_SAMPLE_LOOP) && !loopedEmpty && decoder.seek(0)) {
            dueOfType(AudioEngine::BASS_SYNC_END, due);
            loopedEmpty = true;  // a stream that gives nothing even from the start ends here
            continue;
        }
        exhausted = true;
        break;
    }
    return done;
}

void AudioChannel::advanceHeardLocked(int64_t newHeard, bool drained, std::vector<DueSync> &due)
{
    const int64_t old = heard;
    heard = newHeard;
    for (const Sync &sync : syncs) {
        if (sync.type != AudioEngine::BASS_SYNC_POS)
            continue;
        const bool crossed = newHeard >= old ? (sync.frame >= old && sync.frame < newHeard)
                                             : (sync.frame >= old || sync.frame < newHeard);  // looped
        if (crossed)
            due.push_back(DueSync{weak_from_this(), handle, sync.id, sync.proc});
    }
    if (exhausted && drained && state == State::Playing) {
        state = State::Stopped;
        heard = decoder.positionFrames();
        peaks_.clear();
        dueOfType(AudioEngine::BASS_SYNC_END, due);
    }
}

bool AudioChannel::seekLocked(int64_t frame)
{
    if (!decoder.seek(frame))
        return false;
    heard = frame;
    exhausted = false;
    peaks_.clear();
    ++generation;
    return true;
}

uint32_t AudioChannel::levelLocked() const
{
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

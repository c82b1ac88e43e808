#include "platform/AudioOutputWatch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Far beyond what opening, feeding or closing a sink takes on a loaded machine, short enough that a user
// still looking at the player sees it stop.
constexpr std::chrono::seconds kServerDeadline{5};
constexpr std::chrono::milliseconds kLookEvery{200};

void endSkippingSoundTeardown(int status, void *)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

// Exit handlers run last registered first: this one comes before the sound library's, registered when
// the library was first used, long before any output could be given up.
void skipSoundTeardownAtExit()
{
    static std::once_flag once;
    std::call_once(once, [] { on_exit(endSkippingSoundTeardown, nullptr); });
}

}  // namespace

void AudioOutputWatch::abandon()
{
    givenUp_ = true;
    skipSoundTeardownAtExit();
}

void AudioOutputWatch::enter()
{
    std::lock_guard lock(mutex_);
    if (depth_++ == 0)
        since_ = std::chrono::steady_clock::now();
}

void AudioOutputWatch::leave()
{
    std::lock_guard lock(mutex_);
    --depth_;
}

void AudioOutputWatch::track(const std::weak_ptr<AudioChannel> &channel)
{
    std::lock_guard lock(mutex_);
    std::erase_if(channels_, [](const std::weak_ptr<AudioChannel> &known) { return known.expired(); });
    const auto same = [&channel](const std::weak_ptr<AudioChannel> &known) {
        return !known.owner_before(channel) && !channel.owner_before(known);
    };
    if (std::none_of(channels_.begin(), channels_.end(), same))
        channels_.push_back(channel);
}

void AudioOutputWatch::run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kLookEvery);
        if (depth_ > 0 && std::chrono::steady_clock::now() - since_ > kServerDeadline) {
            lock.unlock();
            abandon();
            failStreams();
            return;
        }
    }
}

void AudioOutputWatch::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

void AudioOutputWatch::failStreams()
{
    std::vector<std::weak_ptr<AudioChannel>> channels;
    {
        std::lock_guard lock(mutex_);
        channels.swap(channels_);
    }
    std::vector<DueSync> due;
    for (const std::weak_ptr<AudioChannel> &weak : channels) {
        const std::shared_ptr<AudioChannel> channel = weak.lock();
        if (!channel)
            continue;
        std::lock_guard lock(channel->mutex);
        if (channel->state == AudioChannel::State::Playing)
            channel->failLocked(due);
    }
    if (!due.empty())
        onDue_(std::move(due));
}

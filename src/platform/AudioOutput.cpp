#include "platform/AudioOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>
#include <map>

namespace {

constexpr int kTickMs = 10;
// Sound queued ahead on a card: enough to ride over a busy moment of the machine. A seek, a pause or a
// stop does not wait for it to play out: the card is started afresh.
constexpr int kSinkBufferMs = 250;

bool sinkFailed(const QAudioSink &sink, qsizetype bytesFree)
{
    const QAudio::Error error = sink.error();
    return bytesFree < 0 || sink.state() == QAudio::StoppedState || error == QAudio::OpenError
           || error == QAudio::IOError || error == QAudio::FatalError;
}

}  // namespace

class AudioOutputPump : public QObject {
public:
    explicit AudioOutputPump(AudioOutput::DueHandler onDue) : onDue_(std::move(onDue))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kTickMs);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }

    void add(const std::weak_ptr<AudioChannel> &weak)
    {
        const std::shared_ptr<AudioChannel> channel = weak.lock();
        if (!channel || closing_)
            return;
        Runtime &runtime = runtimes_[channel->handle];
        if (runtime.channel.lock() != channel) {
            retire(runtime);
            runtime = Runtime{};
        }
        runtime.channel = weak;
        if (!timer_.isActive())
            timer_.start();
        tick();
    }

    // Stops serving and destroys every sound card, for good.
    void shutdown()
    {
        closing_ = true;
        timer_.stop();
        for (auto &[handle, runtime] : runtimes_)
            retire(runtime);
        runtimes_.clear();
        while (!retired_.empty())
            dropRetired();
    }

private:
    struct Runtime {
        std::weak_ptr<AudioChannel> channel;
        uint64_t generation = ~uint64_t(0);
        QElapsedTimer clock;
        int64_t clockFrames = 0;  // frames the clock has taken since it was started
        std::unique_ptr<QAudioSink> sink;
        QIODevice *sinkInput = nullptr;  // owned by the sink
    };

    // Starts a sound card for the channel; false when it cannot play.
    bool startSink(Runtime &runtime, const AudioChannel &channel, float volume)
    {
        QAudioFormat format;
        format.setSampleRate(channel.decoder.sampleRate());
        format.setChannelCount(channel.decoder.channels());
        format.setSampleFormat(QAudioFormat::Int16);
        if (!channel.output.isFormatSupported(format))
            return false;
        runtime.sink = std::make_unique<QAudioSink>(channel.output, format);
        runtime.sink->setBufferSize(qsizetype(channel.decoder.sampleRate()) * kSinkBufferMs / 1000
                                    * channel.bytesPerFrame());
        runtime.sink->setVolume(volume);
        runtime.sinkInput = runtime.sink->start();
        return runtime.sinkInput && runtime.sink->error() == QAudio::NoError;
    }

    // Stops the runtime's sound card at once; it is destroyed later, outside the tick.
    void retire(Runtime &runtime)
    {
        runtime.sinkInput = nullptr;
        if (!runtime.sink)
            return;
        runtime.sink->stop();
        retired_.push_back(std::move(runtime.sink));
        if (!dropScheduled_) {
            dropScheduled_ = true;
            QMetaObject::invokeMethod(
                this, [this] { dropRetired(); }, Qt::QueuedConnection);
        }
    }

    void dropRetired()
    {
        dropScheduled_ = false;
        std::vector<std::unique_ptr<QAudioSink>> dying;
        dying.swap(retired_);
        dying.clear();  // a sink may handle events while it goes: nothing else is half done now
    }

    // Brings one stream forward; false when it no longer plays.
    bool serve(Runtime &runtime, AudioChannel &channel, std::vector<DueSync> &due)
    {
        AudioChannel::State state;
        uint64_t generation;
        float volume;
        {
            std::lock_guard lock(channel.mutex);
            state = channel.state;
            generation = channel.generation;
            volume = channel.volume;
        }
        if (state != AudioChannel::State::Playing)
            return false;
        if (runtime.generation != generation) {
            retire(runtime);
            runtime.generation = generation;
            runtime.clock.start();
            runtime.clockFrames = 0;
            if (!channel.playsByClock && !startSink(runtime, channel, volume)) {
                std::lock_guard lock(channel.mutex);
                if (channel.generation == generation && channel.state == AudioChannel::State::Playing)
                    channel.failLocked(due);
                return false;
            }
        }
        return runtime.sink ? serveSink(runtime, channel, volume, due) : serveClock(runtime, channel, due);
    }

    // The "no sound" device: the clock takes the samples as they would be heard.
    bool serveClock(Runtime &runtime, AudioChannel &channel, std::vector<DueSync> &due)
    {
        std::lock_guard lock(channel.mutex);
        if (channel.generation != runtime.generation)
            return channel.state == AudioChannel::State::Playing;  // started afresh on the next tick
        const int64_t wanted =
            runtime.clock.nsecsElapsed() * channel.decoder.sampleRate() / 1000000000 - runtime.clockFrames;
        if (wanted > 0) {
            scratch_.resize(size_t(wanted) * channel.decoder.channels());
            channel.pullLocked(scratch_.data(), wanted);
            runtime.clockFrames += wanted;
        }
        channel.advanceHeardLocked(channel.handedOutLocked(), due);
        return channel.state == AudioChannel::State::Playing;
    }

    // A sound card: keeps its buffer full (with silence after the end, so that the end is played out) and
    // takes the position from what the card reports as played.
    bool serveSink(Runtime &runtime, AudioChannel &channel, float volume, std::vector<DueSync> &due)
    {
        QAudioSink &sink = *runtime.sink;
        const qsizetype bytesFree = sink.bytesFree();
        if (sinkFailed(sink, bytesFree)) {
            std::lock_guard lock(channel.mutex);
            if (channel.generation == runtime.generation && channel.state == AudioChannel::State::Playing)
                channel.failLocked(due);
            return false;
        }
        if (sink.volume() != volume)
            sink.setVolume(volume);
        const int bytesPerFrame = channel.bytesPerFrame();
        const int64_t frames = bytesFree / bytesPerFrame;
        if (frames > 0) {
            scratch_.assign(size_t(frames) * channel.decoder.channels(), 0);
            bool current;
            {
                std::lock_guard lock(channel.mutex);
                current = channel.generation == runtime.generation;
                if (current)
                    channel.pullLocked(scratch_.data(), frames);
            }
            if (current)
                runtime.sinkInput->write(reinterpret_cast<const char *>(scratch_.data()), frames * bytesPerFrame);
        }
        const int64_t played = sink.processedUSecs() * channel.decoder.sampleRate() / 1000000;
        std::lock_guard lock(channel.mutex);
        if (channel.generation == runtime.generation)
            channel.advanceHeardLocked(played, due);
        return channel.state == AudioChannel::State::Playing;
    }

    void tick()
    {
        if (ticking_ || closing_)
            return;
        ticking_ = true;
        std::vector<DueSync> due;
        for (auto it = runtimes_.begin(); it != runtimes_.end();) {
            const std::shared_ptr<AudioChannel> channel = it->second.channel.lock();
            if (channel && serve(it->second, *channel, due)) {
                ++it;
            } else {
                retire(it->second);
                it = runtimes_.erase(it);
            }
        }
        ticking_ = false;
        if (!due.empty())
            onDue_(std::move(due));
        if (runtimes_.empty())
            timer_.stop();
    }

    AudioOutput::DueHandler onDue_;
    QTimer timer_{this};  // a child, so that it moves to the output thread with the pump
    std::map<AudioEngine::HSTREAM, Runtime> runtimes_;
    std::vector<std::unique_ptr<QAudioSink>> retired_;  // stopped, waiting to be destroyed
    std::vector<int16_t> scratch_;
    bool ticking_ = false;
    bool dropScheduled_ = false;
    bool closing_ = false;
};

AudioOutput::AudioOutput(DueHandler onDue)
{
    thread_.setObjectName(QStringLiteral("AudioOutput"));
    pump_ = new AudioOutputPump(std::move(onDue));
    pump_->moveToThread(&thread_);
    thread_.start(QThread::TimeCriticalPriority);
}

AudioOutput::~AudioOutput()
{
    AudioOutputPump *pump = pump_;
    QMetaObject::invokeMethod(
        pump, [pump] { pump->shutdown(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete pump_;  // its thread has finished: nothing runs in it any more
}

void AudioOutput::watch(const std::shared_ptr<AudioChannel> &channel)
{
    std::weak_ptr<AudioChannel> weak = channel;
    QMetaObject::invokeMethod(
        pump_, [pump = pump_, weak] { pump->add(weak); }, Qt::QueuedConnection);
}

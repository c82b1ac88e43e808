#include "platform/AudioOutput.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QTimer>
#include <map>

namespace {

constexpr int kTickMs = 10;

// What a sound card pulls from: the channel's samples, read on the output thread.
class ChannelReader : public QIODevice {
public:
    ChannelReader(std::weak_ptr<AudioChannel> channel, AudioOutput::DueHandler *onDue)
        : channel_(std::move(channel)), onDue_(onDue)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const std::shared_ptr<AudioChannel> channel = channel_.lock();
        if (!channel)
            return 0;
        std::vector<DueSync> due;
        qint64 bytes = 0;
        {
            std::lock_guard lock(channel->mutex);
            if (channel->state != AudioChannel::State::Playing)
                return 0;
            const int64_t frames = maxSize / channel->bytesPerFrame();
            bytes = channel->pullLocked(reinterpret_cast<int16_t *>(data), frames, due) * channel->bytesPerFrame();
        }
        if (!due.empty())
            (*onDue_)(std::move(due));
        return bytes;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::weak_ptr<AudioChannel> channel_;
    AudioOutput::DueHandler *onDue_;
};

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
        if (!channel)
            return;
        Runtime &runtime = runtimes_[channel->handle];
        if (runtime.channel.lock() != channel)
            runtime = Runtime{};
        runtime.channel = weak;
        if (!timer_.isActive())
            timer_.start();
        tick();
    }

private:
    struct Runtime {
        std::weak_ptr<AudioChannel> channel;
        uint64_t generation = ~uint64_t(0);
        QElapsedTimer clock;
        int64_t consumed = 0;  // frames the clock has taken since it was started
        std::unique_ptr<ChannelReader> reader;
        std::unique_ptr<QAudioSink> sink;
    };

    // Starts the sound card afresh; false when it cannot play (the stream then goes by the clock).
    bool startSink(Runtime &runtime, AudioChannel &channel)
    {
        runtime.sink.reset();
        runtime.reader.reset();
        QAudioFormat format;
        format.setSampleRate(channel.decoder.sampleRate());
        format.setChannelCount(channel.decoder.channels());
        format.setSampleFormat(QAudioFormat::Int16);
        if (!channel.output.isFormatSupported(format))
            return false;
        runtime.reader = std::make_unique<ChannelReader>(runtime.channel, &onDue_);
        runtime.sink = std::make_unique<QAudioSink>(channel.output, format);
        runtime.sink->setVolume(channel.volume);
        runtime.sink->start(runtime.reader.get());
        if (runtime.sink->error() == QAudio::NoError)
            return true;
        runtime.sink.reset();
        runtime.reader.reset();
        return false;
    }

    // Brings one stream forward; false when it no longer plays.
    bool serve(Runtime &runtime, AudioChannel &channel, std::vector<DueSync> &due)
    {
        if (channel.state != AudioChannel::State::Playing)
            return false;
        if (runtime.generation != channel.generation) {
            runtime.generation = channel.generation;
            runtime.clock.start();
            runtime.consumed = 0;
            if (!channel.playsByClock)
                startSink(runtime, channel);
        }
        if (!runtime.sink) {
            const int64_t wanted = runtime.clock.nsecsElapsed() * channel.decoder.sampleRate() / 1000000000
                                   - runtime.consumed;
            if (wanted > 0) {
                scratch_.resize(size_t(wanted) * channel.decoder.channels());
                channel.pullLocked(scratch_.data(), wanted, due);
                runtime.consumed += wanted;
            }
            channel.advanceHeardLocked(channel.decoder.positionFrames(), true, due);
        } else {
            if (runtime.sink->volume() != channel.volume)
                runtime.sink->setVolume(channel.volume);
            const int64_t buffered =
                std::max<int64_t>(0, runtime.sink->bufferSize() - runtime.sink->bytesFree()) / channel.bytesPerFrame();
            const bool drained = buffered == 0 || runtime.sink->state() == QAudio::IdleState;
            channel.advanceHeardLocked(std::max<int64_t>(0, channel.decoder.positionFrames() - buffered), drained,
                                       due);
        }
        return channel.state == AudioChannel::State::Playing;
    }

    void tick()
    {
        std::vector<DueSync> due;
        for (auto it = runtimes_.begin(); it != runtimes_.end();) {
            const std::shared_ptr<AudioChannel> channel = it->second.channel.lock();
            bool keep = false;
            if (channel) {
                std::lock_guard lock(channel->mutex);
                keep = serve(it->second, *channel, due);
            }
            it = keep ? std::next(it) : runtimes_.erase(it);
        }
        if (!due.empty())
            onDue_(std::move(due));
        if (runtimes_.empty())
            timer_.stop();
    }

    AudioOutput::DueHandler onDue_;
    QTimer timer_{this};  // a child, so that it moves to the output thread with the pump
    std::map<AudioEngine::HSTREAM, Runtime> runtimes_;
    std::vector<int16_t> scratch_;
};

AudioOutput::AudioOutput(DueHandler onDue)
{
    thread_.setObjectName(QStringLiteral("AudioOutput"));
    pump_ = new AudioOutputPump(std::move(onDue));
    pump_->moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, pump_, &QObject::deleteLater);
    thread_.start(QThread::TimeCriticalPriority);
}

AudioOutput::~AudioOutput()
{
    // The pump and its sound cards are deleted in the thread as it finishes (deleteLater above).
    thread_.quit();
    thread_.wait();
}

void AudioOutput::watch(const std::shared_ptr<AudioChannel> &channel)
{
    std::weak_ptr<AudioChannel> weak = channel;
    QMetaObject::invokeMethod(pump_, [pump = pump_, weak] { pump->add(weak); }, Qt::QueuedConnection);
}

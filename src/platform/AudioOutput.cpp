#include "platform/AudioOutput.h"

#include "platform/AudioOutputWatch.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <algorithm>
#include <map>

namespace {

constexpr int kTickMs = 10;
// Sound queued ahead on a card: enough to ride over a busy moment of the machine. A seek, a pause or a
// stop does not wait for it to play out: the card is started afresh.
constexpr int kSinkBufferMs = 250;
// How often a playing card is looked for among the outputs: one that was unplugged is lost.
constexpr int kListedCheckMs = 250;
// Shutting down waits this long for the output thread; beyond it the thread is held in the sound server.
constexpr int kShutdownMs = 3000;

bool sinkFailed(const QAudioSink &sink, qsizetype bytesFree)
{
    const QAudio::Error error = sink.error();
    return bytesFree < 0 || sink.state() == QAudio::StoppedState || error == QAudio::OpenError
           || error == QAudio::IOError || error == QAudio::FatalError;
}

// The output of that id (the default output of this moment for an empty id); a null device when there is
// none.
QAudioDevice outputOf(const QByteArray &id)
{
    if (id.isEmpty())
        return QMediaDevices::defaultAudioOutput();
    for (const QAudioDevice &output : QMediaDevices::audioOutputs())
        if (output.id() == id)
            return output;
    return QAudioDevice();
}

bool isListed(const QByteArray &id)
{
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    return std::any_of(outputs.begin(), outputs.end(), [&id](const QAudioDevice &output) { return output.id() == id; });
}

}  // namespace

class AudioOutputPump : public QObject {
public:
    AudioOutputPump(AudioOutput::DueHandler onDue, std::shared_ptr<AudioOutputWatch> watch)
        : onDue_(std::move(onDue)),
          watch_(std::move(watch))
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
        watch_->track(weak);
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
        AudioServerCall call(*watch_);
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
        QByteArray outputId;             // the card the sink plays on
        QElapsedTimer sinceListed;       // since the card was last seen among the outputs
    };

    // Starts a sound card for the channel, on the output chosen now; false when it cannot play.
    bool startSink(Runtime &runtime, const AudioChannel &channel, float volume)
    {
        const QAudioDevice output = outputOf(channel.outputId);
        QAudioFormat format;
        format.setSampleRate(channel.decoder.sampleRate());
        format.setChannelCount(channel.decoder.channels());
        format.setSampleFormat(QAudioFormat::Int16);
        if (output.isNull() || !output.isFormatSupported(format))
            return false;
        runtime.outputId = output.id();
        runtime.sinceListed.start();
        runtime.sink = std::make_unique<QAudioSink>(output, format);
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
        AudioServerCall call(*watch_);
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
        if (sinkFailed(sink, bytesFree) || !stillListed(runtime)) {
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

    // The card was unplugged (its server goes on without it).
    bool stillListed(Runtime &runtime)
    {
        if (runtime.sinceListed.elapsed() < kListedCheckMs)
            return true;
        runtime.sinceListed.start();
        return isListed(runtime.outputId);
    }

    void tick()
    {
        if (watch_->givenUp()) {
            endGivenUp();
            return;
        }
        if (ticking_ || closing_)
            return;
        ticking_ = true;
        std::vector<DueSync> due;
        AudioServerCall call(*watch_);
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
        if (watch_->givenUp()) {  // the watchdog has stopped the streams meanwhile
            endGivenUp();
            return;
        }
        if (!due.empty())
            onDue_(std::move(due));
        if (runtimes_.empty())
            timer_.stop();
    }

    // A given-up output ends its thread touching nothing: its sinks may hang again, and nobody waits.
    void endGivenUp()
    {
        closing_ = true;
        timer_.stop();
        thread()->quit();
    }

    AudioOutput::DueHandler onDue_;
    const std::shared_ptr<AudioOutputWatch> watch_;
    QTimer timer_{this};  // a child, so that it moves to the output thread with the pump
    std::map<AudioEngine::HSTREAM, Runtime> runtimes_;
    std::vector<std::unique_ptr<QAudioSink>> retired_;  // stopped, waiting to be destroyed
    std::vector<int16_t> scratch_;
    bool ticking_ = false;
    bool dropScheduled_ = false;
    bool closing_ = false;
};

AudioOutput::AudioOutput(DueHandler onDue) : watch_(std::make_shared<AudioOutputWatch>(onDue))
{
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("AudioOutput"));
    pump_ = new AudioOutputPump(std::move(onDue), watch_);
    pump_->moveToThread(thread_);
    thread_->start(QThread::TimeCriticalPriority);
    watchdog_ = std::thread([watch = watch_] { watch->run(); });
}

AudioOutput::~AudioOutput()
{
    watch_->stop();
    watchdog_.join();
    if (watch_->givenUp())
        return;  // its thread and pump are left behind: their sinks belong to a thread that may never return
    QMetaObject::invokeMethod(
        pump_,
        [pump = pump_] {
            pump->shutdown();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (!thread_->wait(QDeadlineTimer(kShutdownMs))) {
        // Held in the sound server: left behind (destroying a running thread would end the program); should
        // it ever come back, it touches nothing.
        watch_->abandon();
        return;
    }
    delete pump_;
    delete thread_;
}

void AudioOutput::watch(const std::shared_ptr<AudioChannel> &channel)
{
    std::weak_ptr<AudioChannel> weak = channel;
    QMetaObject::invokeMethod(
        pump_, [pump = pump_, weak] { pump->add(weak); }, Qt::QueuedConnection);
}

bool AudioOutput::givenUp() const { return watch_->givenUp(); }

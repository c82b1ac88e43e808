/*
 * Keeps the open streams in a table behind numeric handles and turns calls on a handle into work
 * on that stream's decoder, play state or sync list. A call finds its stream under the engine's
 * mutex, lets that mutex go and then takes the stream's own; the two are not held together here,
 * so no lock order arises between them. Playing hands the stream to the output thread, which pulls
 * its samples and passes the syncs that come due to the sync thread. Init has to succeed before a
 * stream can be created, and Free takes everything down.
 */
#include "platform/AudioEngine.h"

#include "platform/AudioChannel.h"
#include "platform/AudioOutput.h"
#include "platform/AudioSyncThread.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <cmath>
#include <map>

namespace AudioEngine {

namespace {

struct Device {
    // The default suits device 0 and a device 1 without outputs; Init clears it when a real output
    // is chosen.
    bool playsByClock = true;
    QByteArray outputId;  // empty: the default output of the moment a stream starts
};

// The engine's shared state. It is never destroyed (Free empties it): worker threads of the program may
// still be closing their streams while static objects are torn down at exit.
struct Engine {
    // Guards every other member. It is not recursive, so code holding it must not call
    // channelOf(), output() or GetDevice().
    std::mutex mutex;
    std::map<int, Device> devices;
    int lastInitialised = -1;
    std::map<HSTREAM, std::shared_ptr<AudioChannel>> channels;
    // Starts at 1 because StreamCreateFile returns 0 for failure.
    HSTREAM nextHandle = 1;
    HSYNC nextSync = 1;
    std::unique_ptr<AudioSyncThread> syncThread;  // created with the output, on the first play
    // Shared with the callers that are handing it a stream, so that Free cannot pull it from under them.
    std::shared_ptr<AudioOutput> output;
};

Engine &engine()
{
    // A local static is initialised once even when several threads arrive together, and since only
    // the pointer is static, no destructor runs at exit.
    static Engine *const instance = new Engine;
    return *instance;
}

// May name a device that Free has since removed, so readers look it up in Engine::devices before
// relying on it.
thread_local int tlsDevice = -1;
thread_local int tlsError = BASS_OK;

template <typename T>
T fail(int code, T result)
{
    tlsError = code;
    return result;
}

// Success also clears the thread's last error, so a caller has to read ErrorGetCode before its
// next engine call.
template <typename T>
T succeed(T result)
{
    tlsError = BASS_OK;
    return result;
}

// Sets BASS_ERROR_HANDLE itself when the handle is unknown, so callers just return their failure
// value. The shared pointer keeps the stream alive for the rest of the call even if another thread
// frees the handle meanwhile.
std::shared_ptr<AudioChannel> channelOf(HSTREAM handle)
{
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    const auto it = e.channels.find(handle);
    if (it == e.channels.end()) {
        tlsError = BASS_ERROR_HANDLE;
        return nullptr;
    }
    return it->second;
}

void freeAtExit() { Free(); }

// The output and sync threads, started when something plays for the first time.
std::shared_ptr<AudioOutput> output()
{
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    if (!e.syncThread) {
        e.syncThread = std::make_unique<AudioSyncThread>();
        // Qt runs this routine while the application object is being destroyed, so the threads end
        // before the program does. If Free was already called, it finds no device and returns at
        // once.
        qAddPostRoutine(freeAtExit);
    }
    // An output given up (held in the sound server) is replaced; it goes once its last caller lets it go.
    if (!e.output || e.output->givenUp()) {
        // The handler holds a bare pointer, so the sync thread has to outlive the output. A
        // replacement output goes on using the same sync thread.
        AudioSyncThread *syncs = e.syncThread.get();
        e.output = std::make_shared<AudioOutput>([syncs](std::vector<DueSync> &&due) { syncs->post(std::move(due)); });
    }
    return e.output;
}

}  // namespace

QString ErrorName(int code)
{
#define AUDIO_ENGINE_ERROR_NAME(name, value) {value, #name},
    // Built on the first call from the list that also makes the enumeration, so a code added there
    // gets its name here without further work.
    static const std::map<int, const char *> names = {AUDIO_ENGINE_ERROR_CODES(AUDIO_ENGINE_ERROR_NAME)};
#undef AUDIO_ENGINE_ERROR_NAME
    const auto it = names.find(code);
    return it == names.end() ? QString() : QString::fromLatin1(it->second);
}

int ErrorGetCode() { return tlsError; }

// Frequency and flags are accepted but ignored: a stream plays at its file's own rate. The outputs
// are listed before the mutex is taken, so a slow sound system does not hold up other engine
// calls.
bool Init(int device, uint32_t, uint32_t)
{
    if (device == -1)
        device = 1;
    if (device < 0)
        return fail(BASS_ERROR_DEVICE, false);
    Device chosen;
    if (device >= 1) {
        // Device 1 is the default output; without a sound server it plays by the clock.
        const QList<QAudioDevice> outputs =
            QCoreApplication::instance() ? QMediaDevices::audioOutputs() : QList<QAudioDevice>();
        if (device == 1 && !outputs.isEmpty()) {
            chosen.playsByClock = false;
        } else if (device >= 2) {
            // Device 2 is the first listed output. With two outputs, device 3 gives index 1 and is
            // accepted, while device 4 gives index 2 and is refused.
            if (device - 2 >= outputs.size())
                return fail(BASS_ERROR_DEVICE, false);
            chosen.playsByClock = false;
            chosen.outputId = outputs.at(device - 2).id();
        }
    }
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    if (e.devices.count(device))
        return fail(BASS_ERROR_ALREADY, false);
    e.devices[device] = chosen;
    e.lastInitialised = device;
    tlsDevice = device;
    return succeed(true);
}

bool SetDevice(int device)
{
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    if (!e.devices.count(device))
        return fail(BASS_ERROR_INIT, false);
    tlsDevice = device;
    return succeed(true);
}

int GetDevice()
{
    Engine &e = engine();
    std::lock_guard lock(e.mutex);
    // A thread that set no device, or whose device is gone since Free, falls through to the last
    // one initialised.
    if (e.devices.count(tlsDevice))
        return succeed(tlsDevice);
    if (e.lastInitialised >= 0)
        return succeed(e.lastInitialised);
    return fail(BASS_ERROR_INIT, -1);
}

bool Free()
{
    Engine &e = engine();
    std::map<HSTREAM, std::shared_ptr<AudioChannel>> channels;
    std::shared_ptr<AudioOutput> output;
    std::unique_ptr<AudioSyncThread> syncThread;
    {
        // Everything is moved out under the mutex but destroyed after it is released: the output's
        // destructor waits for its thread, and a sync running meanwhile may call back into the
        // engine and need this mutex.
        std::lock_guard lock(e.mutex);
        if (e.devices.empty())
            return fail(BASS_ERROR_INIT, false);
        channels.swap(e.channels);
        e.devices.clear();
        e.lastInitialised = -1;
        output.swap(e.output);
        syncThread.swap(e.syncThread);
    }
    // The output thread stops (closing its sound cards) before the streams it plays are let go.
    output.reset();
    // Another thread may still hold one of these streams inside a call; it then finds the stream
    // stopped and without syncs.
    for (auto &[handle, channel] : channels) {
        std::lock_guard lock(channel->mutex);
        channel->state = AudioChannel::State::Stopped;
        channel->syncs.clear();
    }
    syncThread.reset();  // after the output: nothing can come due any more
    return succeed(true);
}

// The offset and length arguments are ignored; the whole file is opened. The file is opened
// without the engine's mutex, because measuring the length may walk through all its packets and
// other streams must go on meanwhile.
HSTREAM StreamCreateFile(const QString &file, uint64_t, uint64_t, uint32_t flags)
{
    Engine &e = engine();
    int device = -1;
    Device info;
    {
        std::lock_guard lock(e.mutex);
        // The same choice as GetDevice makes, repeated because that function would lock the mutex
        // already held here.
        device = e.devices.count(tlsDevice) ? tlsDevice : e.lastInitialised;
        if (device < 0)
            return fail(BASS_ERROR_INIT, HSTREAM(0));
        info = e.devices[device];
    }
    std::shared_ptr<AudioChannel> channel;
    {
        std::lock_guard lock(e.mutex);
        // The handle is used up even if opening fails, so handle numbers may have gaps.
        channel = std::make_shared<AudioChannel>(e.nextHandle++, device, info.playsByClock, info.outputId);
    }
    int code = BASS_OK;
    if (!channel->decoder.open(file, flags & BASS_SAMPLE_MONO, flags & BASS_STREAM_PRESCAN, code))
        return fail(code, HSTREAM(0));
    channel->flags = flags;
    std::lock_guard lock(e.mutex);
    // Free may have run while the file was being opened. Adding the stream then would leave it in
    // the table of an engine without devices.
    if (!e.devices.count(device))  // freed meanwhile
        return fail(BASS_ERROR_INIT, HSTREAM(0));
    e.channels[channel->handle] = channel;
    return succeed(channel->handle);
}

bool StreamFree(HSTREAM handle)
{
    Engine &e = engine();
    std::shared_ptr<AudioChannel> channel;
    {
        std::lock_guard lock(e.mutex);
        const auto it = e.channels.find(handle);
        if (it == e.channels.end())
            return fail(BASS_ERROR_HANDLE, false);
        channel = it->second;
        // From here new calls fail with BASS_ERROR_HANDLE, while calls already under way keep
        // their shared pointer.
        e.channels.erase(it);
    }
    std::lock_guard lock(channel->mutex);
    // The output holds only a weak reference, and drops the stream on its next tick, whether it
    // finds it stopped or gone.
    channel->state = AudioChannel::State::Stopped;
    channel->syncs.clear();
    return succeed(true);
}

HSYNC ChannelSetSync(HSTREAM handle, uint32_t type, uint64_t param, SyncProc proc)
{
    if (type != BASS_SYNC_POS && type != BASS_SYNC_END && type != BASS_SYNC_DEV_FAIL)
        return fail(BASS_ERROR_ILLTYPE, HSYNC(0));
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return 0;
    HSYNC id = 0;
    {
        Engine &e = engine();
        std::lock_guard lock(e.mutex);
        // One counter serves all streams, so a sync number is not repeated on another stream. It
        // is taken in its own block to release the engine's mutex before the stream's is locked.
        id = e.nextSync++;
    }
    std::lock_guard lock(channel->mutex);
    // The byte position becomes whole frames, rounded down: 1002 bytes of a stereo stream, at 4
    // bytes a frame, give frame 250.
    channel->syncs.push_back(AudioChannel::Sync{id, type, int64_t(param) / channel->bytesPerFrame(), std::move(proc)});
    return succeed(id);
}

bool ChannelRemoveSync(HSTREAM handle, HSYNC sync)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return false;
    std::lock_guard lock(channel->mutex);
    // Only this stream's list is searched, so a sync set on another stream counts as unknown.
    const auto it = std::find_if(channel->syncs.begin(), channel->syncs.end(),
                                 [sync](const AudioChannel::Sync &s) { return s.id == sync; });
    if (it == channel->syncs.end())
        return fail(BASS_ERROR_HANDLE, false);
    channel->syncs.erase(it);
    return succeed(true);
}

bool ChannelUpdate(HSTREAM handle, uint32_t)
{
    // The decoder holds the first samples from the moment the stream opens: there is nothing to prefill.
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return false;
    if (channel->isDecodingStream())
        return fail(BASS_ERROR_NOTAVAIL, false);
    return succeed(true);
}

bool ChannelPlay(HSTREAM handle, bool restart)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return false;
    if (channel->isDecodingStream())
        return fail(BASS_ERROR_DECODE, false);
    {
        std::lock_guard lock(channel->mutex);
        // A stream that stopped after running out starts over even without restart; one stopped
        // halfway goes on from where it was.
        if (restart || (channel->exhausted && channel->state == AudioChannel::State::Stopped))
            channel->seekLocked(0);
        if (channel->state == AudioChannel::State::Playing)
            return succeed(true);
        // Has to be set before watch() below, since the output drops a stream it does not find
        // playing.
        channel->state = AudioChannel::State::Playing;
        channel->restartOutputLocked();
    }
    // Called with the stream's mutex released, because output() takes the engine's mutex and may
    // start threads. The stream is only queued for the output thread, so a sound card that fails
    // to start does not make this call fail.
    output()->watch(channel);
    return succeed(true);
}

namespace {

// Pausing and stopping leave the decoder where the listener is, so that playing resumes there (a sound
// card has read ahead of what was heard).
bool halt(HSTREAM handle, AudioChannel::State to)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return false;
    std::lock_guard lock(channel->mutex);
    if (channel->isDecodingStream())
        return fail(BASS_ERROR_DECODE, false);
    // Only pausing is strict about the state before it; stopping a stream that is already stopped
    // succeeds.
    if (to == AudioChannel::State::Paused) {
        if (channel->state == AudioChannel::State::Paused)
            return fail(BASS_ERROR_ALREADY, false);
        if (channel->state != AudioChannel::State::Playing)
            return fail(BASS_ERROR_NOPLAY, false);
    }
    channel->state = to;
    // With 11025 frames queued on the card, the decoder may stand at 55125 while 44100 were heard;
    // it goes back to 44100. When both agree, as they can when playing by the clock, only the
    // output is restarted.
    if (channel->decoder.positionFrames() != channel->heard)
        channel->seekLocked(channel->heard);
    else
        channel->restartOutputLocked();
    return succeed(true);
}

}  // namespace

bool ChannelPause(HSTREAM handle) { return halt(handle, AudioChannel::State::Paused); }

bool ChannelStop(HSTREAM handle) { return halt(handle, AudioChannel::State::Stopped); }

uint32_t ChannelIsActive(HSTREAM handle)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return BASS_ACTIVE_STOPPED;
    std::lock_guard lock(channel->mutex);
    // A decoding stream has no play state, so it counts as playing until its last sample has been
    // read.
    if (channel->isDecodingStream())
        return succeed(channel->decoder.atEnd() ? BASS_ACTIVE_STOPPED : BASS_ACTIVE_PLAYING);
    switch (channel->state) {
    case AudioChannel::State::Playing: return succeed(BASS_ACTIVE_PLAYING);
    case AudioChannel::State::Paused: return succeed(BASS_ACTIVE_PAUSED);
    case AudioChannel::State::Stopped: break;
    }
    return succeed(BASS_ACTIVE_STOPPED);
}

bool ChannelSetAttribute(HSTREAM handle, uint32_t attrib, float value)
{
    if (attrib != BASS_ATTRIB_VOL)
        return fail(BASS_ERROR_ILLTYPE, false);
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return false;
    std::lock_guard lock(channel->mutex);
    // Out-of-range values are limited, not refused: 1.5 becomes 1. A playing sound card takes up
    // the new volume on the output's next tick.
    channel->volume = std::clamp(value, 0.0f, 1.0f);
    return succeed(true);
}

bool ChannelGetAttribute(HSTREAM handle, uint32_t attrib, float &value)
{
    if (attrib != BASS_ATTRIB_VOL)
        return fail(BASS_ERROR_ILLTYPE, false);
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return false;
    std::lock_guard lock(channel->mutex);
    value = channel->volume;
    return succeed(true);
}

int64_t ChannelFlags(HSTREAM handle, uint32_t flags, uint32_t mask)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return -1;
    std::lock_guard lock(channel->mutex);
    mask &= BASS_SAMPLE_LOOP;  // the only flag that can change on an open stream
    // Bits outside the mask are kept: flags 0x2 with BASS_SAMPLE_LOOP in both arguments become
    // 0x6. A mask of 0 changes nothing and just reads the flags.
    channel->flags = (channel->flags & ~mask) | (flags & mask);
    return succeed(int64_t(channel->flags));
}

int ChannelGetDevice(HSTREAM handle)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return -1;
    return succeed(channel->device);
}

int64_t ChannelGetLength(HSTREAM handle, uint32_t mode)
{
    if (mode != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, int64_t(-1));
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return -1;
    std::lock_guard lock(channel->mutex);
    return succeed(channel->decoder.lengthFrames() * channel->bytesPerFrame());
}

int64_t ChannelGetPosition(HSTREAM handle, uint32_t mode)
{
    if (mode != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, int64_t(-1));
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return -1;
    std::lock_guard lock(channel->mutex);
    // While a stream plays on a card, its decoder is ahead of the listener, so only a decoding
    // stream answers with the decoder's position.
    const int64_t frame = channel->isDecodingStream() ? channel->decoder.positionFrames() : channel->heard;
    return succeed(frame * channel->bytesPerFrame());
}

bool ChannelSetPosition(HSTREAM handle, int64_t pos, uint32_t mode)
{
    if (mode != BASS_POS_BYTE)
        return fail(BASS_ERROR_NOTAVAIL, false);
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return false;
    bool playing = false;
    {
        std::lock_guard lock(channel->mutex);
        // The length itself is allowed and means the end of the stream. A position inside a frame
        // is rounded down below, so byte 1003 of a stereo stream goes to frame 250.
        if (pos < 0 || pos > channel->decoder.lengthFrames() * channel->bytesPerFrame())
            return fail(BASS_ERROR_POSITION, false);
        if (!channel->seekLocked(pos / channel->bytesPerFrame()))
            return fail(BASS_ERROR_POSITION, false);
        // Noted under the lock and used after it, since output() needs the engine's mutex.
        playing = channel->state == AudioChannel::State::Playing;
    }
    if (playing)
        output()->watch(channel);
    return succeed(true);
}

// One second of stereo at 44100 Hz is 176400 bytes, and 176400 / (4 × 44100) gives 1.0.
double ChannelBytes2Seconds(HSTREAM handle, int64_t pos)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return -1;
    return succeed(double(pos) / (double(channel->bytesPerFrame()) * channel->decoder.sampleRate()));
}

// Rounds down to a whole frame after adding a millionth of one: a product of 28.9999999 counts as
// frame 29, while 28.5 still gives 28.
int64_t ChannelSeconds2Bytes(HSTREAM handle, double seconds)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return -1;
    // A tiny allowance keeps a time computed from whole frames on its own frame.
    const int64_t frames = int64_t(std::floor(seconds * channel->decoder.sampleRate() + 1e-6));
    return succeed(frames * channel->bytesPerFrame());
}

// A result of 0 may be silence or a failure; the error code tells them apart, being BASS_OK for
// silence.
uint32_t ChannelGetLevel(HSTREAM handle)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return 0;
    std::lock_guard lock(channel->mutex);
    if (channel->isDecodingStream())
        return fail(BASS_ERROR_NOTAVAIL, uint32_t(0));
    if (channel->state != AudioChannel::State::Playing)
        return fail(BASS_ERROR_NOPLAY, uint32_t(0));
    return succeed(channel->levelLocked());
}

int64_t ChannelGetData(HSTREAM handle, void *buffer, uint32_t length)
{
    const std::shared_ptr<AudioChannel> channel = channelOf(handle);
    if (!channel)
        return -1;
    std::lock_guard lock(channel->mutex);
    if (!channel->isDecodingStream())
        return fail(BASS_ERROR_NOTAVAIL, int64_t(-1));
    // The length is rounded down to whole frames: 1003 bytes of stereo ask for 250 frames and fill
    // at most 1000 bytes.
    const int64_t read = channel->decoder.read(static_cast<int16_t *>(buffer), length / channel->bytesPerFrame());
    if (read < 0)
        return fail(BASS_ERROR_FILEFORM, int64_t(-1));
    // The end is reported as a failure with its own code, so a reading loop has to tell
    // BASS_ERROR_ENDED from a real decoding error.
    if (read == 0)
        return fail(BASS_ERROR_ENDED, int64_t(-1));
    return succeed(read * channel->bytesPerFrame());
}

}  // namespace AudioEngine

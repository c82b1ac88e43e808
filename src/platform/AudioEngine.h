#pragma once
// The program's audio engine: opens audio files as streams (decoded by FFmpeg), plays them on an output
// device (Qt Multimedia) and answers positions, lengths, levels and sample data. Its calls, flags and
// error codes keep the meaning of the vendor audio library the player component was written against, so
// that the component reads the same; lengths and positions are in bytes of 16-bit interleaved samples.
//
// Devices: 0 is "no sound" (streams play by the clock, nothing is heard); 1 is the system's default
// output; 2 and up are the other outputs in the order Qt lists them; -1 asks for the default (1). Where
// the machine has no sound server, device 1 plays by the clock as device 0 does, so that positions, syncs
// and the end of a stream behave the same on a build server.
//
// Every function may be called from any thread. The current device and the last error code are kept per
// thread, as the library did. Syncs are called on the engine's own sync thread, never with an engine lock
// held, so a sync may call back into the engine or wait for another thread.
//
// The position of a playing stream is what was heard: on a sound card, what the card reports as played.
// It never goes back during one play; seeking, stopping and pausing start the output afresh.

#include <QString>
#include <cstdint>
#include <functional>

namespace AudioEngine {

using HSTREAM = uint32_t;
using HSYNC = uint32_t;

// (sync handle, channel handle, data) — data is 0 for the syncs used here.
using SyncProc = std::function<void(HSYNC, HSTREAM, uint32_t)>;

// Flags of Init and StreamCreateFile.
constexpr uint32_t BASS_DEVICE_MONO = 2;
constexpr uint32_t BASS_SAMPLE_MONO = 2;
constexpr uint32_t BASS_SAMPLE_LOOP = 4;
constexpr uint32_t BASS_STREAM_PRESCAN = 0x20000;
constexpr uint32_t BASS_STREAM_DECODE = 0x200000;

// Sync types.
constexpr uint32_t BASS_SYNC_POS = 0;
constexpr uint32_t BASS_SYNC_END = 2;
constexpr uint32_t BASS_SYNC_DEV_FAIL = 14;  // the sound output failed (server gone); the stream stopped

// Attributes, position modes and activity states.
constexpr uint32_t BASS_ATTRIB_VOL = 2;
constexpr uint32_t BASS_POS_BYTE = 0;
constexpr uint32_t BASS_ACTIVE_STOPPED = 0;
constexpr uint32_t BASS_ACTIVE_PLAYING = 1;
constexpr uint32_t BASS_ACTIVE_STALLED = 2;
constexpr uint32_t BASS_ACTIVE_PAUSED = 3;

// Error codes (ErrorGetCode), listed once for the enumeration and for ErrorName.
// clang-format off
#define AUDIO_ENGINE_ERROR_CODES(X) \
    X(BASS_OK, 0) X(BASS_ERROR_MEM, 1) X(BASS_ERROR_FILEOPEN, 2) X(BASS_ERROR_DRIVER, 3) \
    X(BASS_ERROR_BUFLOST, 4) X(BASS_ERROR_HANDLE, 5) X(BASS_ERROR_FORMAT, 6) X(BASS_ERROR_POSITION, 7) \
    X(BASS_ERROR_INIT, 8) X(BASS_ERROR_START, 9) X(BASS_ERROR_SSL, 10) X(BASS_ERROR_ALREADY, 14) \
    X(BASS_ERROR_NOCHAN, 18) X(BASS_ERROR_ILLTYPE, 19) X(BASS_ERROR_ILLPARAM, 20) X(BASS_ERROR_NO3D, 21) \
    X(BASS_ERROR_NOEAX, 22) X(BASS_ERROR_DEVICE, 23) X(BASS_ERROR_NOPLAY, 24) X(BASS_ERROR_FREQ, 25) \
    X(BASS_ERROR_NOTFILE, 27) X(BASS_ERROR_NOHW, 29) X(BASS_ERROR_EMPTY, 31) X(BASS_ERROR_NONET, 32) \
    X(BASS_ERROR_CREATE, 33) X(BASS_ERROR_NOFX, 34) X(BASS_ERROR_NOTAVAIL, 37) X(BASS_ERROR_DECODE, 38) \
    X(BASS_ERROR_DX, 39) X(BASS_ERROR_TIMEOUT, 40) X(BASS_ERROR_FILEFORM, 41) X(BASS_ERROR_SPEAKER, 42) \
    X(BASS_ERROR_VERSION, 43) X(BASS_ERROR_CODEC, 44) X(BASS_ERROR_ENDED, 45) X(BASS_ERROR_BUSY, 46) \
    X(BASS_ERROR_UNKNOWN, -1)
// clang-format on

#define AUDIO_ENGINE_ERROR_CODE(name, value) name = value,
enum ErrorCode : int { AUDIO_ENGINE_ERROR_CODES(AUDIO_ENGINE_ERROR_CODE) };
#undef AUDIO_ENGINE_ERROR_CODE

// The documented constant name of an error code ("BASS_ERROR_FILEOPEN"); empty for a code not listed.
QString ErrorName(int code);
// The last error code of the calling thread.
int ErrorGetCode();

// Devices. Init makes the device current for the calling thread; a second Init of the same device fails
// with BASS_ERROR_ALREADY. Without a device set on a thread, its current device is the last one
// initialised. GetDevice answers -1 (with BASS_ERROR_INIT) when no device is initialised.
bool Init(int device, uint32_t freq, uint32_t flags);
bool SetDevice(int device);
int GetDevice();
// Stops and frees every stream and device. Called once at the end of the program.
bool Free();

// Streams. A decoding stream (BASS_STREAM_DECODE) is read with ChannelGetData and is never played.
// BASS_STREAM_PRESCAN measures the exact length of files whose container does not state it.
// Returns 0 on failure (see ErrorGetCode).
HSTREAM StreamCreateFile(const QString &file, uint64_t offset, uint64_t length, uint32_t flags);
bool StreamFree(HSTREAM handle);

HSYNC ChannelSetSync(HSTREAM handle, uint32_t type, uint64_t param, SyncProc proc);
bool ChannelRemoveSync(HSTREAM handle, HSYNC sync);

bool ChannelUpdate(HSTREAM handle, uint32_t length);
bool ChannelPlay(HSTREAM handle, bool restart);
bool ChannelPause(HSTREAM handle);
bool ChannelStop(HSTREAM handle);
uint32_t ChannelIsActive(HSTREAM handle);
bool ChannelSetAttribute(HSTREAM handle, uint32_t attrib, float value);
bool ChannelGetAttribute(HSTREAM handle, uint32_t attrib, float &value);
// Sets the flags selected by mask to those in flags; returns the stream's flags, or -1 on failure.
int64_t ChannelFlags(HSTREAM handle, uint32_t flags, uint32_t mask);
// The device the stream plays on, or -1 on failure.
int ChannelGetDevice(HSTREAM handle);

// Lengths and positions in bytes; -1 on failure.
int64_t ChannelGetLength(HSTREAM handle, uint32_t mode);
int64_t ChannelGetPosition(HSTREAM handle, uint32_t mode);
// Refuses positions below 0 or beyond the length (BASS_ERROR_POSITION).
bool ChannelSetPosition(HSTREAM handle, int64_t pos, uint32_t mode);
// Seconds of a byte count, and the byte count (whole sample frames, rounded down) of a time.
double ChannelBytes2Seconds(HSTREAM handle, int64_t pos);
int64_t ChannelSeconds2Bytes(HSTREAM handle, double seconds);

// The peak level of what was heard in the last 20 ms, 0..32768 per side: left in the low word, right in
// the high word (a mono stream gives the same value to both). 0 while the stream does not play.
uint32_t ChannelGetLevel(HSTREAM handle);
// Reads sample data of a decoding stream from its position: whole frames, at most length bytes.
// Returns the bytes read, or -1 (BASS_ERROR_ENDED at the end).
int64_t ChannelGetData(HSTREAM handle, void *buffer, uint32_t length);

}  // namespace AudioEngine

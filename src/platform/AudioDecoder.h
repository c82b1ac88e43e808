#pragma once
// Decodes one audio file into interleaved signed 16-bit samples at the file's own sample rate, one or two
// channels (mono when asked; files with more channels are mixed down to two). Positions are counted in
// sample frames from the start of the audio. Seeking is sample-accurate: it lands a little earlier so the
// decoder settles and drops what comes before the target. Not thread-safe: one owner at a time.

#include <QString>
#include <cstdint>

extern "C" {
#include <libavutil/channel_layout.h>
}
#include <memory>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder &) = delete;
    AudioDecoder &operator=(const AudioDecoder &) = delete;

    // Opens the file; false with an engine error code (AudioEngine's BASS_ERROR_* values) in errorCode.
    // With exactLength the length is measured from the packets when the container does not state it.
    // A file whose index lists packets beyond its end (cut off while written or copied) is refused, or,
    // with cutOffAllowed, read up to its last whole packet (missingFrames() tells what is lost).
    bool open(const QString &fileName, bool mono, bool exactLength, int &errorCode, bool cutOffAllowed = false);

    int sampleRate() const { return sampleRate_; }
    // Samples in one coded frame of the stream (1024 for AAC); 0 when the codec has no fixed frame.
    int frameSamples() const { return frameSamples_; }
    int channels() const { return channels_; }
    int64_t lengthFrames() const { return lengthFrames_; }
    int64_t positionFrames() const { return position_; }
    // Frames the index lists beyond the end of a cut-off file (0 for a whole file).
    int64_t missingFrames() const { return missingFrames_; }
    bool atEnd() const { return finished_ && pending_.size() == pendingUsed_; }

    // Moves to the frame; false when it lies outside 0..length.
    bool seek(int64_t frame);
    // Reads up to frames sample frames into buffer (frames × channels samples); returns the frames read,
    // 0 at the end, -1 when the data cannot be decoded.
    int64_t read(int16_t *buffer, int64_t frames);

private:
    bool fillPending();  // decodes the next packet(s) into pending_; false at the end or on error
    bool convertFrame(AVFrame *frame);
    int64_t framesFromStreamTime(int64_t ts) const;
    int64_t measureLength();  // walks the packets without decoding them
    void release();

    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    SwrContext *resampler_ = nullptr;
    int resamplerFormat_ = -1;  // input the resampler was made for
    AVChannelLayout resamplerLayout_{};
    AVPacket *packet_ = nullptr;
    AVFrame *frame_ = nullptr;
    int streamIndex_ = -1;
    int sampleRate_ = 0;
    int frameSamples_ = 0;
    int channels_ = 0;
    int64_t lengthFrames_ = 0;
    int64_t missingFrames_ = 0;     // listed by the index of a cut-off file but not in it
    int64_t startTime_ = 0;         // stream time of frame 0
    bool lengthIsExact_ = false;    // decoding stops at the length (drops the encoder's padding)
    int64_t position_ = 0;          // frame of the next sample read() hands out
    int64_t nextFrame_ = 0;         // frame of the next sample the decoder delivers
    bool nextFrameKnown_ = false;   // false after open/seek until a decoded frame tells its timestamp
    int64_t discardUntil_ = 0;      // after a seek, frames before this are dropped
    std::vector<int16_t> pending_;  // decoded samples not yet handed out
    size_t pendingUsed_ = 0;        // samples of pending_ already handed out
    bool finished_ = false;         // the demuxer and decoder are drained
    bool failed_ = false;
};

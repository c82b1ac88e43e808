#pragma once
// Audio files opened through libavformat: an input read packet by packet (its first audio stream only)
// and an output that receives copied packets. Both own their libav objects; every failure is a
// std::runtime_error naming the file.

#include "PendingFile.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

struct PacketDeleter {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
Packet makePacket();

// Text of a libav error code, with the libraries' own explanation when they logged one.
std::string avErrorText(int code);

// Makes the libraries keep their error lines for avErrorText instead of printing them, so that every
// failure is told in one line of ours.
void collectLibraryMessages();

class AudioInput {
public:
    explicit AudioInput(std::string path);

    const std::string &path() const { return path_; }
    AVFormatContext *context() const { return context_.get(); }
    AVStream *stream() const { return context_->streams[streamIndex_]; }
    // Length of one coded frame in the stream's time base (0 when the codec does not say).
    int64_t frameDuration() const;
    // Length of the file in seconds as its container states it; negative when unknown.
    double statedSeconds() const;

    // Places the reading at the last packet that starts at or before ts (stream time base); when the
    // container cannot do that, at the beginning.
    void seekBefore(int64_t ts);
    // Next packet of the audio stream, with pts, dts and duration filled in. False at the end.
    bool read(AVPacket *packet);

private:
    struct Closer {
        void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
    };
    bool readRaw(AVPacket *packet);

    std::string path_;
    std::unique_ptr<AVFormatContext, Closer> context_;
    int streamIndex_ = -1;
    int64_t nextPts_ = 0;  // where a packet without timestamps is placed
    Packet putBack_;       // a packet read ahead by seekBefore, returned by the next read
    bool hasPutBack_ = false;
};

class AudioOutput {
public:
    // Prepares DST for one audio stream shaped like the model's (codec parameters and metadata copied);
    // the container follows DST's extension. Nothing appears at DST before finish().
    AudioOutput(const std::string &destination, const AudioInput &model);

    // True when the container can state that its audio starts after its first packet (an edit list),
    // so that decoding may begin a little before the first sound.
    bool canHideLeadIn() const;
    // Writes one packet whose timestamps are in timeBase; the packet is emptied.
    void write(AVPacket *packet, AVRational timeBase);
    // Completes the file and puts it in place of DST.
    void finish();

private:
    struct Closer {
        void operator()(AVFormatContext *context) const;
    };

    std::string destination_;
    PendingFile pending_;
    std::unique_ptr<AVFormatContext, Closer> context_;
};

/*
 * Reads the packets of one audio stream from a file and writes copied packets into a new one,
 * without decoding. An AudioInput picks its stream when constructed, can be placed near a
 * timestamp, and then hands out packets whose missing times are filled in. An AudioOutput is
 * modelled on an input, takes packets through write, and must be ended with finish, which alone
 * puts the result in place. Error lines logged by the libraries are held in one variable of the
 * process and attached to the next error text.
 */
#include "AudioFiles.h"

#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

namespace {

// Only the latest error line is held; avErrorText uses it up.
std::string lastLibraryMessage;

void keepLibraryMessage(void *source, int level, const char *format, va_list arguments)
{
    // libav levels grow with verbosity, so anything above AV_LOG_ERROR is a warning or mere
    // information.
    if (level > AV_LOG_ERROR)
        return;
    char line[1024];
    int printPrefix = 0;
    av_log_format_line2(source, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text(line);
    // The text ends up inside parentheses in the middle of our line, so the line end and the full
    // stop go.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    if (!text.empty())
        lastLibraryMessage = text;
}

[[noreturn]] void fail(const std::string &what, const std::string &path, int code)
{
    throw std::runtime_error(what + " '" + path + "': " + avErrorText(code));
}

}  // namespace

Packet makePacket()
{
    Packet packet(av_packet_alloc());
    if (!packet)
        throw std::bad_alloc();
    return packet;
}

std::string avErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    std::string result(text);
    if (!lastLibraryMessage.empty())
        result += " (" + lastLibraryMessage + ")";
    // Cleared so that an explanation is not repeated with a later, unrelated error.
    lastLibraryMessage.clear();
    return result;
}

void collectLibraryMessages() { av_log_set_callback(keepLibraryMessage); }

AudioInput::AudioInput(std::string path) : path_(std::move(path)), putBack_(makePacket())
{
    AVFormatContext *opened = nullptr;
    if (const int code = avformat_open_input(&opened, path_.c_str(), nullptr, nullptr); code < 0)
        fail("cannot open", path_, code);
    // Owned only from here on: avformat_open_input frees the context itself when it fails. Any
    // later throw closes the file through context_.
    context_.reset(opened);
    if (const int code = avformat_find_stream_info(opened, nullptr); code < 0)
        fail("cannot read the streams of", path_, code);
    streamIndex_ = av_find_best_stream(opened, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (streamIndex_ < 0)
        throw std::runtime_error("no audio stream in '" + path_ + "'");
    for (unsigned i = 0; i < opened->nb_streams; ++i) {
        // Lets the demuxer drop packets of the other streams early; readRaw still checks the index
        // of each packet.
        if (static_cast<int>(i) != streamIndex_)
            opened->streams[i]->discard = AVDISCARD_ALL;
    }
}

int64_t AudioInput::frameDuration() const
{
    const AVCodecParameters *codec = stream()->codecpar;
    if (codec->frame_size <= 0 || codec->sample_rate <= 0)
        return 0;
    // For example, 1024 samples at 48000 Hz are 1024 units in a time base of 1/48000, but 21 (from
    // 21.33) in one of 1/1000.
    return av_rescale_q(codec->frame_size, AVRational{1, codec->sample_rate}, stream()->time_base);
}

double AudioInput::statedSeconds() const
{
    // The stream's own length is preferred, since the container's may be that of a longer stream
    // of another kind. The two are in different units: the stream's time base and AV_TIME_BASE.
    if (stream()->duration != AV_NOPTS_VALUE)
        return stream()->duration * av_q2d(stream()->time_base);
    if (context_->duration != AV_NOPTS_VALUE)
        return context_->duration / static_cast<double>(AV_TIME_BASE);
    return -1;
}

void AudioInput::seekBefore(int64_t ts)
{
    // Forgets a packet kept by an earlier seek, which would otherwise come out at the wrong place.
    hasPutBack_ = false;
    if (av_seek_frame(context_.get(), streamIndex_, ts, AVSEEK_FLAG_BACKWARD) < 0)
        return;  // not seekable: reading goes on from the beginning
    // A seek may report success and still land too late, so one packet is read to see where it
    // really landed.
    if (!readRaw(putBack_.get()))
        return;  // nothing at or after ts
    if (putBack_->pts <= ts) {
        hasPutBack_ = true;
        return;
    }
    // The container landed after ts: read from the beginning instead.
    const int64_t first = stream()->start_time != AV_NOPTS_VALUE ? stream()->start_time : 0;
    if (const int code = av_seek_frame(context_.get(), streamIndex_, first, AVSEEK_FLAG_BACKWARD); code < 0)
        fail("cannot seek in", path_, code);
    // Packets without timestamps are counted from here again, not from where the test packet
    // ended.
    nextPts_ = first;
}

bool AudioInput::read(AVPacket *packet)
{
    if (hasPutBack_) {
        hasPutBack_ = false;
        // av_packet_move_ref overwrites its target, so what the caller's packet still holds is
        // released first.
        av_packet_unref(packet);
        av_packet_move_ref(packet, putBack_.get());
        return true;
    }
    return readRaw(packet);
}

bool AudioInput::readRaw(AVPacket *packet)
{
    for (;;) {
        // Also releases a packet of another stream skipped in the previous round.
        av_packet_unref(packet);
        const int code = av_read_frame(context_.get(), packet);
        if (code == AVERROR_EOF)
            return false;
        if (code < 0)
            fail("cannot read", path_, code);
        if (packet->stream_index != streamIndex_)
            continue;
        // Falls back on dts, then on the end of the previous packet: after pts 2048 with duration
        // 1024, the next one is placed at 3072.
        if (packet->pts == AV_NOPTS_VALUE)
            packet->pts = packet->dts != AV_NOPTS_VALUE ? packet->dts : nextPts_;
        if (packet->dts == AV_NOPTS_VALUE)
            packet->dts = packet->pts;
        if (packet->duration <= 0)
            packet->duration = frameDuration();
        nextPts_ = packet->pts + packet->duration;
        return true;
    }
}

AudioOutput::AudioOutput(const std::string &destination, const AudioInput &model)
    : destination_(destination),
      pending_(destination)
{
    // Guessed from the destination, because the pending file's temporary name has no extension.
    const AVOutputFormat *format = av_guess_format(nullptr, destination.c_str(), nullptr);
    if (!format)
        throw std::runtime_error("cannot tell which kind of file to write from the name '" + destination
                                 + "' (use an extension such as .m4a or .mp4)");
    const AVCodecParameters *codec = model.stream()->codecpar;
    // Only a plain 0 means "cannot hold"; a negative answer means libavformat does not know, and
    // the header is then left to decide.
    if (avformat_query_codec(format, codec->codec_id, FF_COMPLIANCE_NORMAL) == 0)
        throw std::runtime_error("a file of kind '" + std::string(format->name) + "' like '" + destination
                                 + "' cannot hold the " + avcodec_get_name(codec->codec_id) + " audio of '"
                                 + model.path() + "'");

    AVFormatContext *created = nullptr;
    if (const int code = avformat_alloc_output_context2(&created, format, nullptr, pending_.path().c_str()); code < 0)
        fail("cannot prepare", destination_, code);
    context_.reset(created);
    AVStream *stream = avformat_new_stream(created, nullptr);
    if (!stream)
        throw std::bad_alloc();
    if (const int code = avcodec_parameters_copy(stream->codecpar, codec); code < 0)
        fail("cannot prepare", destination_, code);
    // The source container's tag may be invalid in this one; 0 lets the muxer choose its own.
    stream->codecpar->codec_tag = 0;
    // Only a wish: avformat_write_header may set another time base, so write converts to the
    // stream's actual one.
    stream->time_base = model.stream()->time_base;
    av_dict_copy(&stream->metadata, model.stream()->metadata, 0);
    av_dict_copy(&created->metadata, model.context()->metadata, 0);

    if (!(format->flags & AVFMT_NOFILE)) {
        if (const int code = avio_open(&created->pb, pending_.path().c_str(), AVIO_FLAG_WRITE); code < 0)
            fail("cannot write", destination_, code);
    }
    if (const int code = avformat_write_header(created, nullptr); code < 0)
        fail("cannot write", destination_, code);
}

// Such a container takes packets with times below zero; for others libavformat by default shifts
// the timestamps up.
bool AudioOutput::canHideLeadIn() const { return context_->oformat->flags & AVFMT_TS_NEGATIVE; }

void AudioOutput::write(AVPacket *packet, AVRational timeBase)
{
    // The packet may carry another index from its source, but this file has a single stream.
    packet->stream_index = 0;
    packet->pos = -1;
    av_packet_rescale_ts(packet, timeBase, context_->streams[0]->time_base);
    if (const int code = av_interleaved_write_frame(context_.get(), packet); code < 0)
        fail("cannot write", destination_, code);
}

void AudioOutput::finish()
{
    // The order matters: trailer, flush, error check and close all come before the commit, so a
    // write that fails late, as on a full disk, leaves the destination untouched.
    if (const int code = av_write_trailer(context_.get()); code < 0)
        fail("cannot complete", destination_, code);
    if (context_->pb) {
        avio_flush(context_->pb);
        if (context_->pb->error < 0)
            fail("cannot write", destination_, context_->pb->error);
        // Also sets pb to null, so Closer does not close it a second time.
        if (const int code = avio_closep(&context_->pb); code < 0)
            fail("cannot write", destination_, code);
    }
    pending_.commit();
}

void AudioOutput::Closer::operator()(AVFormatContext *context) const
{
    // Reached with pb still open when finish was not completed; avformat_free_context does not
    // close it. context_ is declared after pending_, so this runs before the pending file is
    // removed.
    if (context->pb && !(context->oformat->flags & AVFMT_NOFILE))
        avio_closep(&context->pb);
    avformat_free_context(context);
}

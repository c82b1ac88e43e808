/*
 * Opens an audio file with FFmpeg and gives it out as interleaved 16-bit samples, in mono or
 * stereo, at the file's own rate. open picks the stream, settles the length and decodes the first
 * samples; read then copies from pending_, which fillPending refills by passing packets to the
 * codec and its frames to convertFrame. Positions are frames counted from the stream's start time.
 * A seek lands early and sets discardUntil_, and convertFrame drops what comes before it. Call
 * read and seek only after open has returned true.
 */
#include "platform/AudioDecoder.h"

#include "platform/AudioEngine.h"

#include <QFileInfo>
#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {

// Seeks land this long before the target so that overlapping transforms (AAC, MP3) are settled when the
// first wanted sample comes out.
constexpr int64_t kPrerollMs = 100;

// A file whose packets keep failing to decode is broken beyond this many in a row.
constexpr int kMaxBadPacketsInARow = 50;

}  // namespace

// The log level belongs to the whole process, so it also holds for any other use of FFmpeg in it.
AudioDecoder::AudioDecoder()
{
    // A file that does not open is reported through the error code; FFmpeg's own chatter stays out of
    // the program's output.
    av_log_set_level(AV_LOG_FATAL);
}

AudioDecoder::~AudioDecoder() { release(); }

// These FFmpeg calls accept null pointers and reset the ones they free, so this can run after a
// half-finished open and again in the destructor.
void AudioDecoder::release()
{
    swr_free(&resampler_);
    av_channel_layout_uninit(&resamplerLayout_);
    resamplerFormat_ = -1;
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

// Each step that fails sets errorCode and returns at once; what was opened by then stays until the
// next open or the destructor releases it.
bool AudioDecoder::open(const QString &fileName, bool mono, bool exactLength, int &errorCode, bool cutOffAllowed)
{
    release();
    missingFrames_ = 0;
    // FFmpeg takes UTF-8 names and reads a prefix before a colon as a protocol, so a relative name
    // such as "a:b.wav" would be misread; an absolute path avoids that.
    const QByteArray path = QFileInfo(fileName).absoluteFilePath().toUtf8();
    const int opened = avformat_open_input(&format_, path.constData(), nullptr, nullptr);
    if (opened < 0) {
        // A missing file, a denied one and a folder count as files that cannot be opened; other
        // failures are put down to the format.
        const bool unreadable = opened == AVERROR(ENOENT) || opened == AVERROR(EACCES) || opened == AVERROR(EISDIR);
        errorCode = unreadable ? AudioEngine::BASS_ERROR_FILEOPEN : AudioEngine::BASS_ERROR_FILEFORM;
        return false;
    }
    if (avformat_find_stream_info(format_, nullptr) < 0) {
        errorCode = AudioEngine::BASS_ERROR_FILEFORM;
        return false;
    }
    const AVCodec *decoder = nullptr;
    streamIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (streamIndex_ < 0) {
        // FFmpeg returns this code when there is an audio stream but no decoder for it, which is
        // told apart from a file without audio.
        errorCode = streamIndex_ == AVERROR_DECODER_NOT_FOUND ? AudioEngine::BASS_ERROR_CODEC
                                                              : AudioEngine::BASS_ERROR_FILEFORM;
        return false;
    }
    AVStream *stream = format_->streams[streamIndex_];
    // Only this stream is read; the demuxer skips the others.
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (int(i) != streamIndex_)
            format_->streams[i]->discard = AVDISCARD_ALL;

    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) {
        errorCode = AudioEngine::BASS_ERROR_MEM;
        return false;
    }
    codec_->pkt_timebase = stream->time_base;  // lets the decoder keep timestamps right when it trims
    if (avcodec_open2(codec_, decoder, nullptr) < 0 || codec_->sample_rate <= 0) {
        errorCode = AudioEngine::BASS_ERROR_CODEC;
        return false;
    }
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) {
        errorCode = AudioEngine::BASS_ERROR_MEM;
        return false;
    }

    sampleRate_ = codec_->sample_rate;
    // A frame_size of 0 means that the codec has no fixed or known packet length.
    frameSamples_ = std::max(0, stream->codecpar->frame_size);
    const int sourceChannels = std::max(1, codec_->ch_layout.nb_channels);
    // Sources with more than two channels are mixed down to stereo: six channels give 2, or 1 when
    // mono is asked for.
    channels_ = mono ? 1 : std::min(sourceChannels, 2);
    startTime_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;

    // A container that indexes its packets (MP4) must hold them all: a cut-off file is refused rather
    // than played with a length it does not have, unless its whole packets are asked for.
    bool cutOff = false;
    int64_t cutOffAt = 0;  // stream time of the first packet missing
    const int entries = avformat_index_get_entries_count(stream);
    const int64_t fileSize = format_->pb ? avio_size(format_->pb) : -1;
    if (entries > 0 && fileSize > 0) {
        const AVIndexEntry *last = avformat_index_get_entry(stream, entries - 1);
        // Checking the last entry is enough to notice the cut, as it lies furthest into the file.
        if (last && last->pos + last->size > fileSize) {
            if (!cutOffAllowed) {
                errorCode = AudioEngine::BASS_ERROR_FILEFORM;
                return false;
            }
            // The packets lie in the file in the order of the index: the first one missing is found by halves.
            int whole = 0, missing = entries - 1;
            // missing stays on a packet known to be cut and whole moves past complete ones, so
            // they meet at the first cut packet. With 8 entries and entry 5 the first one cut, the
            // middles are 3, 5 and 4, and both end at 5.
            while (whole < missing) {
                const int middle = (whole + missing) / 2;
                const AVIndexEntry *entry = avformat_index_get_entry(stream, middle);
                if (entry->pos + entry->size > fileSize)
                    missing = middle;
                else
                    whole = middle + 1;
            }
            cutOffAt = avformat_index_get_entry(stream, missing)->timestamp;
            cutOff = true;
        }
    }

    // A duration guessed from the bit rate is not taken as stated, because convertFrame cuts the
    // sound at a length marked exact.
    const bool stated = stream->duration != AV_NOPTS_VALUE && stream->duration > 0
                        && format_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE;
    if (stated) {
        // A duration of 180000 in a time base of 1/90000 is 2 seconds, which gives 96000 frames at
        // 48000 Hz.
        lengthFrames_ = av_rescale_q(stream->duration, stream->time_base, AVRational{1, sampleRate_});
        lengthIsExact_ = true;
    } else if (exactLength || format_->duration == AV_NOPTS_VALUE) {
        // Reads through the whole file, which is slow for long ones, so it is done on request or
        // when there is no estimate at all.
        lengthFrames_ = measureLength();
        lengthIsExact_ = true;
    } else {
        // The container's duration is in microseconds: 2500000 at 44100 Hz gives 110250 frames.
        // Being an estimate, it does not limit decoding.
        lengthFrames_ = av_rescale_q(format_->duration, AVRational{1, AV_TIME_BASE}, AVRational{1, sampleRate_});
        lengthIsExact_ = false;
    }

    if (cutOff) {
        // With a stated length of 480000 frames and the first missing packet at frame 300000, the
        // length becomes 300000 and 180000 frames are reported missing.
        const int64_t whole = std::max<int64_t>(0, framesFromStreamTime(cutOffAt));
        missingFrames_ = std::max<int64_t>(0, lengthFrames_ - whole);
        lengthFrames_ = whole;
        lengthIsExact_ = true;
    }

    position_ = 0;
    discardUntil_ = 0;
    pending_.clear();
    pendingUsed_ = 0;
    nextFrameKnown_ = false;
    finished_ = false;
    failed_ = false;
    // The first samples must come out, or the file is not usable audio.
    if (!fillPending() && (failed_ || lengthFrames_ > 0)) {
        // An empty file still opens: its length is 0 and decoding ends without an error. Otherwise
        // the samples just decoded wait in pending_ for the first read.
        errorCode = AudioEngine::BASS_ERROR_FILEFORM;
        return false;
    }
    errorCode = AudioEngine::BASS_OK;
    return true;
}

// Times before the stream's start give negative frames, which convertFrame then drops as lying
// before frame 0.
int64_t AudioDecoder::framesFromStreamTime(int64_t ts) const
{
    return av_rescale_q(ts - startTime_, format_->streams[streamIndex_]->time_base, AVRational{1, sampleRate_});
}

// Adds up the packets' durations without decoding them and takes off the samples marked to be
// skipped. 100 packets of 1152 frames with 1105 to skip at the start and 500 at the end give
// 115200 - 1605 = 113595.
int64_t AudioDecoder::measureLength()
{
    int64_t total = 0;
    while (av_read_frame(format_, packet_) >= 0) {
        if (packet_->stream_index == streamIndex_) {
            total +=
                av_rescale_q(packet_->duration, format_->streams[streamIndex_]->time_base, AVRational{1, sampleRate_});
            size_t size = 0;
            if (const uint8_t *skip = av_packet_get_side_data(packet_, AV_PKT_DATA_SKIP_SAMPLES, &size);
                skip && size >= 10) {
                uint32_t atStart = 0, atEnd = 0;
                // The two counts are copied out byte by byte because the side data need not be
                // aligned for a 32-bit read.
                std::memcpy(&atStart, skip, 4);
                std::memcpy(&atEnd, skip + 4, 4);
                total -= int64_t(atStart) + int64_t(atEnd);
            }
        }
        av_packet_unref(packet_);
    }
    // The loop above has used up the packets, so reading must go back to the start before anything
    // is decoded.
    av_seek_frame(format_, streamIndex_, startTime_, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec_);
    return std::max<int64_t>(0, total);
}

// The length itself is a valid target, from which read gives 0 frames. At 44100 Hz the preroll is
// 4410 frames, so a seek to 10000 aims at 5590, and the frames decoded before 10000 are dropped.
bool AudioDecoder::seek(int64_t frame)
{
    if (!format_ || frame < 0 || frame > lengthFrames_)
        return false;
    const int64_t preroll = sampleRate_ * kPrerollMs / 1000;
    const AVStream *stream = format_->streams[streamIndex_];
    // The target may lie before the start: the first packets can carry the encoder's priming samples.
    const int64_t target = startTime_ + av_rescale_q(frame - preroll, AVRational{1, sampleRate_}, stream->time_base);
    // If the early target is refused, starting over from the beginning still works: more is
    // decoded and dropped, but the sound starts at the same frame.
    if (av_seek_frame(format_, streamIndex_, target, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(format_, streamIndex_, startTime_, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // The codec still holds data from the old place, and once drained it takes no new packets
    // until it is flushed.
    avcodec_flush_buffers(codec_);
    pending_.clear();
    pendingUsed_ = 0;
    nextFrameKnown_ = false;
    finished_ = false;
    failed_ = false;
    discardUntil_ = frame;
    position_ = frame;
    return true;
}

// Appends one decoded frame to pending_ as interleaved 16-bit samples, less the parts outside the
// wanted range. It may add nothing and still return true.
bool AudioDecoder::convertFrame(AVFrame *frame)
{
    // The resampler is rebuilt when the sample format or the channel layout changes, which can
    // happen in the middle of a stream.
    if (!resampler_ || resamplerFormat_ != frame->format
        || av_channel_layout_compare(&resamplerLayout_, &frame->ch_layout) != 0) {
        swr_free(&resampler_);
        // Zeroed: copying into a layout first frees what it holds, which must not be stack garbage.
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, channels_);
        AVChannelLayout inLayout{};
        // An unspecified layout gives just a number of channels, so the usual layout for that
        // number stands in for it.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &frame->ch_layout);
        const int made = swr_alloc_set_opts2(&resampler_, &outLayout, AV_SAMPLE_FMT_S16, sampleRate_, &inLayout,
                                             AVSampleFormat(frame->format), sampleRate_, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (made < 0 || swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            return false;
        }
        resamplerFormat_ = frame->format;
        av_channel_layout_uninit(&resamplerLayout_);
        // The frame's own layout is kept, not the one that stood in for it, so that the comparison
        // above matches on the next frame.
        av_channel_layout_copy(&resamplerLayout_, &frame->ch_layout);
    }

    // Only the first frame after an open or a seek is placed by its timestamp; later ones follow
    // by counting samples, so rounded timestamps cannot make gaps or overlaps. Without a timestamp
    // the frame is taken to start at the seek target.
    if (!nextFrameKnown_) {
        const int64_t ts = frame->best_effort_timestamp;
        nextFrame_ = ts != AV_NOPTS_VALUE ? framesFromStreamTime(ts) : discardUntil_;
        nextFrameKnown_ = true;
    }
    const int count = frame->nb_samples;
    // Counts samples, not frames: those not yet read move to the front and the new ones go after
    // them.
    const size_t keep = pending_.size() - pendingUsed_;
    if (pendingUsed_ > 0) {
        pending_.erase(pending_.begin(), pending_.begin() + pendingUsed_);
        pendingUsed_ = 0;
    }
    // Input and output rates are equal, so the output needs room for no more than the frame's own
    // count.
    pending_.resize(keep + size_t(count) * channels_);
    uint8_t *out = reinterpret_cast<uint8_t *>(pending_.data() + keep);
    const int converted =
        swr_convert(resampler_, &out, count, const_cast<const uint8_t **>(frame->extended_data), count);
    if (converted < 0) {
        pending_.resize(keep);
        return false;
    }
    pending_.resize(keep + size_t(converted) * channels_);

    // Drop what lies before a seek target and, where the length is exact, the encoder's padding after it.
    int64_t first = nextFrame_;
    int64_t last = nextFrame_ + converted;  // one past
    nextFrame_ = last;
    // With discardUntil_ 10000, a frame of 1024 starting at 9800 loses its first 200. One that
    // ends before the target is dropped whole.
    int64_t dropFront = std::clamp<int64_t>(discardUntil_ - first, 0, converted);
    // With an exact length of 100000, a frame of 1024 starting at 99500 ends at 100524, so its
    // last 524 are dropped and 500 are kept.
    int64_t dropBack = lengthIsExact_ ? std::clamp<int64_t>(last - lengthFrames_, 0, converted - dropFront) : 0;
    if (dropBack > 0) {
        pending_.resize(pending_.size() - size_t(dropBack) * channels_);
        finished_ = true;  // everything after the stated length is padding
    }
    if (dropFront > 0)
        pending_.erase(pending_.begin() + keep, pending_.begin() + keep + size_t(dropFront) * channels_);
    return true;
}

// Runs until unread samples are there or the stream ends. It asks the codec for a frame first and
// reads a packet only when the codec wants more input, so a packet is not sent to a full codec.
// False means the end or, with failed_ set, an error.
bool AudioDecoder::fillPending()
{
    int badInARow = 0;
    while (!finished_ && pendingUsed_ == pending_.size()) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            const bool ok = convertFrame(frame_);
            av_frame_unref(frame_);
            if (!ok) {
                failed_ = true;
                return false;
            }
            // convertFrame may have dropped the whole frame, as after a seek, so the loop
            // condition decides whether to go on.
            continue;
        }
        if (received == AVERROR_EOF) {
            finished_ = true;
            break;
        }
        if (received != AVERROR(EAGAIN)) {
            failed_ = true;
            return false;
        }
        const int readResult = av_read_frame(format_, packet_);
        if (readResult < 0) {
            // The codec then gives its remaining frames and after them AVERROR_EOF, which ends the
            // loop above. A read error is treated like the end of the file.
            avcodec_send_packet(codec_, nullptr);  // drain what the decoder still holds
            continue;
        }
        if (packet_->stream_index == streamIndex_) {
            const int sent = avcodec_send_packet(codec_, packet_);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                // A bad packet is skipped and an accepted one resets the count; the 51st in a row
                // gives up. The count is local, so it starts again at each call.
                if (++badInARow > kMaxBadPacketsInARow) {
                    av_packet_unref(packet_);
                    failed_ = true;
                    return false;
                }
            } else {
                badInARow = 0;
            }
        }
        av_packet_unref(packet_);
    }
    return pendingUsed_ < pending_.size();
}

// The buffer must hold frames * channels_ samples. Fewer frames than asked for, or 0, mean the
// end; -1 means no open file or a failure before any frame was copied.
int64_t AudioDecoder::read(int16_t *buffer, int64_t frames)
{
    if (!format_)
        return -1;
    int64_t done = 0;
    while (done < frames) {
        if (pendingUsed_ == pending_.size() && !fillPending()) {
            // If decoding fails after some frames were copied, those are returned first instead of
            // the error.
            if (failed_ && done == 0)
                return -1;
            break;
        }
        const int64_t available = int64_t(pending_.size() - pendingUsed_) / channels_;
        const int64_t take = std::min(available, frames - done);
        std::memcpy(buffer + done * channels_, pending_.data() + pendingUsed_, size_t(take * channels_) * 2);
        pendingUsed_ += size_t(take * channels_);
        done += take;
    }
    // Counts frames given to the caller, not those still waiting in pending_.
    position_ += done;
    return done;
}

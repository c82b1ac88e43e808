#include "StreamCopy.h"

#include "AudioFiles.h"

#include <sys/stat.h>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/mathematics.h>
}

namespace {

constexpr AVRational microseconds{1, 1000000};

void shift(AVPacket *packet, int64_t offset)
{
    packet->pts += offset;
    packet->dts += offset;
}

std::string describeFormat(const AVCodecParameters *codec)
{
    return std::string(avcodec_get_name(codec->codec_id)) + ", " + std::to_string(codec->sample_rate) + " Hz, "
           + std::to_string(codec->ch_layout.nb_channels) + " channel(s)";
}

// One output stream needs one set of codec parameters: packets of another codec, rate, channel count or
// decoder configuration would not play after the first file's.
void requireSameFormat(const AudioInput &first, const AudioInput &other)
{
    const AVCodecParameters *a = first.stream()->codecpar;
    const AVCodecParameters *b = other.stream()->codecpar;
    const bool sameConfig =
        a->extradata_size == b->extradata_size
        && (a->extradata_size == 0 || std::memcmp(a->extradata, b->extradata, a->extradata_size) == 0);
    if (a->codec_id != b->codec_id || a->sample_rate != b->sample_rate
        || a->ch_layout.nb_channels != b->ch_layout.nb_channels || !sameConfig)
        throw std::runtime_error("cannot join '" + other.path() + "' (" + describeFormat(b) + ") to '" + first.path()
                                 + "' (" + describeFormat(a) + "): without re-encoding both must have the same format");
}

bool fileExists(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Writing DST replaces it, so DST must not be one of the files being read, whatever names or links lead
// to them: the same device and inode is the same file.
void requireOutputIsNoInput(const std::string &output, const std::vector<std::string> &inputs)
{
    struct stat written;
    if (::stat(output.c_str(), &written) != 0)
        return;  // a file that does not exist yet is no input
    for (const std::string &input : inputs) {
        struct stat read;
        if (::stat(input.c_str(), &read) == 0 && read.st_dev == written.st_dev && read.st_ino == written.st_ino)
            throw std::runtime_error("will not write '" + output + "': it is the same file as the input '" + input
                                     + "', which would be lost; nothing was written");
    }
}

std::string secondsText(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

}  // namespace

void joinFiles(const Arguments &arguments)
{
    // Without INPUT an existing DST is the base on purpose; every file named on the command line is not.
    std::vector<std::string> named = arguments.appended;
    if (arguments.input)
        named.push_back(*arguments.input);
    requireOutputIsNoInput(arguments.output, named);

    std::vector<std::string> sources;
    if (arguments.input)
        sources.push_back(*arguments.input);
    else if (fileExists(arguments.output))
        sources.push_back(arguments.output);
    sources.insert(sources.end(), arguments.appended.begin(), arguments.appended.end());

    // Every input is opened and checked before anything is written.
    std::vector<AudioInput> inputs;
    inputs.reserve(sources.size());
    for (const std::string &source : sources) {
        inputs.emplace_back(source);
        requireSameFormat(inputs.front(), inputs.back());
    }

    AudioOutput output(arguments.output, inputs.front());
    const AVRational timeBase = inputs.front().stream()->time_base;
    Packet packet = makePacket();
    int64_t joinPoint = 0;  // where the next file starts: the end of everything written so far
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        AudioInput &input = inputs[i];
        const AVRational inputBase = input.stream()->time_base;
        const int64_t frame = av_rescale_q(input.frameDuration(), inputBase, timeBase);
        const int64_t fileStart = input.stream()->start_time != AV_NOPTS_VALUE
                                      ? av_rescale_q(input.stream()->start_time, inputBase, timeBase)
                                      : 0;
        bool firstPacket = true;
        int64_t offset = 0;
        while (input.read(packet.get())) {
            av_packet_rescale_ts(packet.get(), inputBase, timeBase);
            if (i > 0) {
                // Packets wholly before a file's start are its encoder priming: they would put a gap of
                // silence between the files, so the first file's last frame serves as their overlap.
                if (packet->pts + packet->duration <= fileStart)
                    continue;
                if (firstPacket)
                    offset = joinPoint - packet->pts;
                shift(packet.get(), offset);
            }
            firstPacket = false;
            // A last frame shortened by its file's edit list still decodes whole in the middle of a
            // stream: the next file starts after all of it.
            joinPoint = packet->pts + std::max(packet->duration, frame);
            output.write(packet.get(), timeBase);
        }
    }
    output.finish();
}

void cutFile(const Arguments &arguments)
{
    requireOutputIsNoInput(arguments.output, {*arguments.input});
    AudioInput input(*arguments.input);
    const AVRational timeBase = input.stream()->time_base;
    const int64_t start = av_rescale_q(arguments.cutStart.microseconds, microseconds, timeBase);
    const int64_t end = av_rescale_q(arguments.cutEnd.microseconds, microseconds, timeBase);
    if (start >= end)
        throw std::runtime_error("the cut " + arguments.cutStart.text + ":" + arguments.cutEnd.text
                                 + " is shorter than one time unit of '" + input.path() + "'");
    input.seekBefore(start - input.frameDuration());

    AudioOutput output(arguments.output, input);
    Packet packet = makePacket();
    // The frame before the one holding START: decoding it first makes the clip's first sound exact
    // (without it the first frame decodes against silence). A container with an edit list hides it and
    // the part of the next frame before START, so the clip plays from START to the sample; in any other
    // container it would only make the clip start earlier, so it is left out.
    const bool withPreroll = output.canHideLeadIn();
    Packet preroll = makePacket();
    bool hasPreroll = false;
    bool started = false;
    int64_t writtenEnd = start;
    while (input.read(packet.get())) {
        const int64_t packetEnd = packet->pts + packet->duration;
        if (!started) {
            if (packetEnd <= start) {
                if (!withPreroll)
                    continue;
                av_packet_unref(preroll.get());
                av_packet_move_ref(preroll.get(), packet.get());
                hasPreroll = true;
                continue;
            }
            started = true;
            if (hasPreroll) {
                shift(preroll.get(), -start);
                output.write(preroll.get(), timeBase);
            }
        }
        if (packet->pts >= end)
            break;
        // The last frame is cut short in the container's timing: the clip is stated to end at END.
        if (packetEnd > end)
            packet->duration = end - packet->pts;
        writtenEnd = packet->pts + packet->duration;
        shift(packet.get(), -start);
        output.write(packet.get(), timeBase);
    }
    if (writtenEnd <= start) {
        const double length = input.statedSeconds();
        throw std::runtime_error("there is no audio from " + arguments.cutStart.text + " s on in '" + input.path() + "'"
                                 + (length >= 0 ? " (" + secondsText(length) + " s long)" : std::string()));
    }
    // A clip that stops short would pass for the whole stretch: nothing is written instead.
    if (writtenEnd < end)
        throw std::runtime_error("'" + input.path() + "' ends at " + secondsText(writtenEnd * av_q2d(timeBase))
                                 + " s, before the asked end " + arguments.cutEnd.text + " s; nothing was written");
    output.finish();
}

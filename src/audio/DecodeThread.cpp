/*
 * Measures the quiet tail of an audio file by decoding one-second blocks from the end towards the
 * start. Start runs BuscaCue on a detached thread and hands the result to the main thread; the
 * shared flag it returns ends the search and also holds back a result already found.
 */
#include "audio/DecodeThread.h"

#include "platform/AudioEngine.h"
#include "platform/MainThread.h"

#include <cstdlib>
#include <thread>
#include <vector>

using namespace AudioEngine;

bool TDecodeThread::BuscaCue(const QString &FileName, int CueLevel, const std::atomic<bool> &Stop, double &Cue)
{
    // The "no sound" device serves decoding; it is this thread's own current device.
    Init(0, 44100, BASS_DEVICE_MONO);
    SetDevice(0);
    const HSTREAM stream =
        StreamCreateFile(FileName, 0, 0, BASS_STREAM_DECODE | BASS_STREAM_PRESCAN | BASS_SAMPLE_MONO);
    if (!stream)
        return false;
    const int64_t length = ChannelGetLength(stream, BASS_POS_BYTE);
    const int64_t block = ChannelSeconds2Bytes(stream, 1.0);
    std::vector<int16_t> samples(size_t(block / 2));
    double cuePosition = 0;
    bool stopped = false;
    bool found = false;
    for (int64_t end = length; end > 0 && !found && !stopped; end -= block) {
        if (Stop.load(std::memory_order_relaxed)) {
            stopped = true;
            break;
        }
        // The last block read is the head of the file, however short.
        const int64_t start = std::max<int64_t>(0, end - block);
        // In 16-bit mono at 44100 Hz a block is 88200 bytes, so a file of 2.5 s (220500 bytes) is
        // read from 132300, then 44100, then 0, the last block being half size.
        ChannelSetPosition(stream, start, BASS_POS_BYTE);
        const double blockStart = ChannelBytes2Seconds(stream, start);
        int64_t read = 0;
        while (read < end - start) {
            const int64_t got =
                ChannelGetData(stream, reinterpret_cast<char *>(samples.data()) + read, uint32_t(end - start - read));
            if (got <= 0)
                break;
            read += got;
        }
        // Only samples really read are searched, so a short read never meets leftovers of the
        // block before. The index counts from 1, which puts the cue position just after the loud
        // sample.
        for (int64_t i = read / 2; i >= 1; --i) {
            if (Stop.load(std::memory_order_relaxed)) {
                stopped = true;
                break;
            }
            if (std::abs(int(samples[size_t(i - 1)])) >= CueLevel) {
                cuePosition = blockStart + ChannelBytes2Seconds(stream, i * 2);
                found = true;
                break;
            }
        }
    }
    // With nothing found cuePosition is still 0, which gives the whole length. The conversion
    // needs the stream, so it comes before StreamFree.
    Cue = ChannelBytes2Seconds(stream, length) - cuePosition;
    StreamFree(stream);
    return !stopped;
}

TDecodeThread::Terminated TDecodeThread::Start(const QString &FileName, int CueLevel,
                                               std::function<void(double Cue)> Deliver)
{
    Terminated terminated = std::make_shared<std::atomic<bool>>(false);
    std::thread([FileName, CueLevel, Deliver = std::move(Deliver), terminated] {
        double cue = 0;
        if (!BuscaCue(FileName, CueLevel, *terminated, cue))
            return;
        // The lambda borrows cue and Deliver by reference, so it has to run before this call
        // returns. The flag is read again on the main thread, where the owner sets it, so it
        // cannot change between the test and Deliver.
        EjecutaEnHiloPrincipal([&] {
            if (!terminated->load())
                Deliver(cue);
        });
    }).detach();
    return terminated;
}

/*
 * Reduces an audio file to a short list of peaks for a waveform. Start runs ObtenerMuestras on a
 * detached thread and passes the finished list to the UI thread; a shared stop flag is the only
 * link back to the owner.
 */
#include "audio/ObtenerMuestrasThread.h"

#include "core/nvkDebugUtils.h"
#include "platform/AudioEngine.h"
#include "platform/MainThread.h"

#include <thread>
#include <vector>

using namespace AudioEngine;

namespace {

constexpr int64_t kBlocks = 2000;

}  // namespace

bool TObtenerMuestrasThread::ObtenerMuestras(const QString &FileName, const std::atomic<bool> &Stop,
                                             QVector<int> &Samples, int &ErrorCode)
{
    Samples.clear();
    const HSTREAM stream = StreamCreateFile(FileName, 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_MONO);
    if (!stream) {
        ErrorCode = ErrorGetCode();
        return false;
    }
    // Bytes per block, rounded down to whole 16-bit samples. A length of 10003000 gives 5001, then
    // 5000, and so 2001 blocks; the minimum of 2 keeps very short files from getting an empty
    // block.
    const int64_t length = ChannelGetLength(stream, BASS_POS_BYTE);
    // Whole samples; the buffer holds a whole block.
    const int64_t block = std::max<int64_t>(2, length / kBlocks / 2 * 2);
    std::vector<int16_t> buffer(size_t(block / 2));
    bool ok = true;
    while (ChannelGetPosition(stream, BASS_POS_BYTE) < length) {
        if (Stop.load(std::memory_order_relaxed)) {
            ErrorCode = BASS_OK;
            ok = false;
            break;
        }
        const int64_t got = ChannelGetData(stream, buffer.data(), uint32_t(block));
        // A read that yields nothing before the known length counts as a failure, so the loop
        // cannot spin without advancing.
        if (got <= 0) {
            ErrorCode = ErrorGetCode();
            ok = false;
            break;
        }
        // The even-numbered samples of the block count; negative values count as 0.
        int largest = 0;
        for (int64_t i = 0; i < got / 2; i += 2)
            largest = std::max(largest, int(buffer[size_t(i)]));
        Samples.append(largest);
    }
    // The stop and failure exits break out of the loop rather than return, so the stream is freed
    // on those paths too.
    StreamFree(stream);
    return ok;
}

TDecodeThread::Terminated TObtenerMuestrasThread::Start(const QString &FileName,
                                                        std::function<void(const QVector<int> &)> Deliver)
{
    // Shared ownership keeps the flag valid for the thread after the owner has dropped its copy.
    TDecodeThread::Terminated terminated = std::make_shared<std::atomic<bool>>(false);
    std::thread([FileName, Deliver = std::move(Deliver), terminated] {
        QVector<int> samples;
        int error = BASS_OK;
        if (!ObtenerMuestras(FileName, *terminated, samples, error)) {
            if (terminated->load())
                return;  // ended by its owner: nothing failed
            WriteLog(QStringLiteral("NvkdxPlayer.TObtenerMuestrasThread.Execute: BASS_StreamCreateFile = ")
                         + QString::number(error),
                     -1, true, true);
            return;
        }
        // Capturing locals by reference relies on this call waiting until the UI thread has run
        // the lambda. The flag is tested again there because the owner may have set it since the
        // last block.
        EjecutaEnHiloPrincipal([&] {
            if (!terminated->load())
                Deliver(samples);
        });
    }).detach();
    return terminated;
}

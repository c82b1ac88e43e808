#pragma once
// TObtenerMuestrasThread: the waveform sampling of a file. In a thread of its own it reads the file once
// as a mono decoding stream in about 2000 blocks and keeps the largest sample of each block.

#include "audio/DecodeThread.h"

#include <QString>
#include <QVector>
#include <atomic>
#include <functional>

class TObtenerMuestrasThread {
public:
    // Starts a sampling that frees itself when done. Deliver runs on the UI thread with the block maxima,
    // unless the returned flag was set before (the owner sets it when the file is replaced or the owner
    // goes); setting it also ends the reading at the next block. A failure is written to the debug log.
    static TDecodeThread::Terminated Start(const QString &FileName,
                                           std::function<void(const QVector<int> &Samples)> Deliver);

    // The sampling itself, on the calling thread: true with the block maxima, false with the engine's
    // error code, or false with BASS_OK when it was ended through Stop.
    static bool ObtenerMuestras(const QString &FileName, const std::atomic<bool> &Stop, QVector<int> &Samples,
                                int &ErrorCode);
};

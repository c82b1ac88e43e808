#pragma once
// TObtenerMuestrasThread: the waveform sampling of a file. In a thread of its own it reads the file once
// as a mono decoding stream in about 2000 blocks and keeps the largest sample of each block.

#include <QString>
#include <QVector>
#include <functional>

class TObtenerMuestrasThread {
public:
    // Starts a sampling that frees itself when done. Deliver runs on the UI thread with the block maxima;
    // the receiver guards itself (the player passes a guarded call). A failure is written to the debug log.
    static void Start(const QString &FileName, std::function<void(const QVector<int> &Samples)> Deliver);

    // The sampling itself, on the calling thread: true with the block maxima, false with the engine's
    // error code.
    static bool ObtenerMuestras(const QString &FileName, QVector<int> &Samples, int &ErrorCode);
};

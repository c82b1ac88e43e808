#pragma once
// TDecodeThread: the automatic cue search of the player. In a thread of its own it reads a file backwards
// one second at a time, from the end, and stops at the first sample whose absolute value reaches the cue
// level: the cue is the time from there to the end. Only the quiet tail of a file is decoded.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class TDecodeThread {
public:
    using Terminated = std::shared_ptr<std::atomic<bool>>;

    // Starts a search that frees itself when done. Deliver runs on the UI thread with the cue in seconds,
    // unless the returned flag was set before (the owner sets it on the UI thread to end the search).
    static Terminated Start(const QString &FileName, int CueLevel, std::function<void(double Cue)> Deliver);

    // The search itself, on the calling thread: false when the file does not open or the search was
    // ended through Stop. A file without a sample reaching CueLevel gives its whole length.
    static bool BuscaCue(const QString &FileName, int CueLevel, const std::atomic<bool> &Stop, double &Cue);
};

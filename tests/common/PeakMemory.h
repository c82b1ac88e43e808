#pragma once
// The memory a phase of a benchmark uses, measured by the kernel: the resident size now and its peak since
// the last reset (/proc/self/status VmRSS and VmHWM; writing 5 to /proc/self/clear_refs resets the peak).
// Memory freed by an earlier phase is handed back to the kernel first, so a phase cannot hide in it.

#include <malloc.h>
#include <QByteArray>
#include <QFile>

namespace PeakMemory {

inline qint64 StatusBytes(const char *Field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A file of /proc has no size: it is read whole, not up to an end known beforehand.
    const QByteArray prefix = QByteArray(Field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts a phase: returns the resident bytes it starts from.
inline qint64 Begin()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return StatusBytes("VmRSS");
}

// The peak resident bytes since Begin, above where the phase started.
inline qint64 PeakAbove(qint64 Start) { return StatusBytes("VmHWM") - Start; }

// The resident bytes now, above where the phase started.
inline qint64 HeldAbove(qint64 Start) { return StatusBytes("VmRSS") - Start; }

}  // namespace PeakMemory

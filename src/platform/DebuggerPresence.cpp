#include "platform/DebuggerPresence.h"

#include <fstream>
#include <string>

namespace DebuggerPresence {

// Linux reports the process id of the attached tracer as "TracerPid:" in /proc/self/status (0 = none).
// Read with the standard library so that it works before the Qt application object exists.
bool attached()
{
    std::ifstream status("/proc/self/status");
    const std::string key = "TracerPid:";
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        try {
            return std::stol(line.substr(key.size())) != 0;
        } catch (const std::exception &) {
            return false;
        }
    }
    return false;
}

}  // namespace DebuggerPresence

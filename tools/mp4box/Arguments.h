#pragma once
// The command line of mp4box: what it must do, on which files.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A command line that cannot be carried out as written; main prints the message and the usage text.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A moment in a file, as given on the command line: whole microseconds plus the text the user wrote.
struct Seconds {
    std::int64_t microseconds = 0;
    std::string text;
};

struct Arguments {
    enum class Mode { Help, Join, Cut };
    Mode mode = Mode::Help;
    std::optional<std::string> input;   // the bare file name: the base of a join, the source of a cut
    std::vector<std::string> appended;  // the files after -cat, in order
    Seconds cutStart;                   // -splitx START:END
    Seconds cutEnd;
    std::string output;                     // -out
    std::optional<std::string> tempFolder;  // -tmp
};

// Reads the arguments (without the program name). Throws UsageError.
Arguments parseArguments(const std::vector<std::string> &args);

// The grammar, as printed by -h and after a usage error.
extern const char *const usageText;

/*
 * Turns the words of a command line into an Arguments value, or throws UsageError with a message
 * for the user. One pass from left to right fills the fields; an option that takes a value fetches
 * it by moving the loop's own index. Rules that concern several options together are checked after
 * the pass, since options may come in any order. Times are read as integers into whole
 * microseconds, so no floating-point rounding enters a cut.
 */
#include "Arguments.h"

#include <sys/stat.h>
#include <charconv>

const char *const usageText =
    "Usage:\n"
    "  mp4box [INPUT] -cat FILE [-cat FILE ...] -out DST [-tmp DIR]\n"
    "      Joins audio: writes INPUT followed by every FILE, in order, into DST. Without INPUT the\n"
    "      base is DST itself when it exists (the FILEs are appended to it), else nothing.\n"
    "      Example: mp4box -cat second.m4a first.m4a -out joined.mp4\n"
    "  mp4box -splitx START:END INPUT -out DST [-tmp DIR]\n"
    "      Cuts audio: writes seconds START to END of INPUT into DST, starting at 0.\n"
    "      START and END are seconds, whole or with up to six decimals (1490:1601, 12.5:20);\n"
    "      an END past the end of INPUT is a failure: a shorter clip is never written.\n"
    "  mp4box -batch\n"
    "      Runs the jobs that a program cutting many clips sends on the standard input: each is a\n"
    "      command line as above, run in a process of its own and answered with its exit status and\n"
    "      error output, so the libraries are loaded once for the whole batch.\n"
    "  mp4box -h\n"
    "\n"
    "Options may come in any order. The argument after -cat, -out and -tmp is always a file or folder\n"
    "name, even when it begins with '-'. Any other argument that is not an option is INPUT (one at\n"
    "most); after '--' every argument is INPUT. Compressed audio is copied, never re-encoded; only the\n"
    "first audio stream is kept. The container of DST follows its extension (.m4a, .mp4, .aac, ...).\n"
    "DST appears only when the whole job succeeds: it is written under a temporary name in its own\n"
    "folder (.mp4box-XXXXXX) and renamed at the end; such files left by an interrupted run are removed\n"
    "by the next run that writes into that folder. DST is refused when it is one of the files named\n"
    "as input (the same file by any name or link). -tmp is accepted for compatibility; no other scratch\n"
    "file is used.\n"
    "Exit status: 0 done, 1 failed (message on stderr), 2 bad command line.\n";

namespace {

// The argument after an option: always taken as its value, whatever it looks like.
const std::string &valueOf(const std::vector<std::string> &args, std::size_t &i)
{
    if (i + 1 >= args.size())
        throw UsageError(args[i] + " needs a value");
    // The index is the caller's: moving it here keeps the loop from reading the value again as an
    // option or as the input.
    ++i;
    if (args[i].empty())
        throw UsageError("empty name after " + args[i - 1]);
    return args[i];
}

// Digits with an optional fraction of up to six digits ("1490", "12.5"), exact in microseconds.
std::optional<Seconds> parseSeconds(const std::string &text)
{
    const std::size_t dot = text.find('.');
    const std::string whole = text.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // True for an empty text too, so both parts are tested for emptiness on their own. Signs and
    // blanks fail here.
    const auto allDigits = [](const std::string &s) { return s.find_first_not_of("0123456789") == std::string::npos; };
    // Nine digits at most keep the microseconds below 10^15, well within 64 bits. ".5" is refused
    // for its empty whole part.
    if (whole.empty() || whole.size() > 9 || !allDigits(whole))
        return std::nullopt;
    // "12." is refused: a dot needs a digit after it. The limit of six also keeps the padding
    // length below from going under zero.
    if (dot != std::string::npos && (fraction.empty() || fraction.size() > 6 || !allDigits(fraction)))
        return std::nullopt;
    std::int64_t seconds = 0;
    std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    std::int64_t micro = 0;
    // Zeros on the right give the fraction its weight: the "5" of "12.5" becomes "500000", so the
    // result is 12 * 1000000 + 500000 = 12500000. Without a fraction the padding is "000000".
    const std::string padded = fraction + std::string(6 - fraction.size(), '0');
    std::from_chars(padded.data(), padded.data() + padded.size(), micro);
    return Seconds{seconds * 1000000 + micro, text};
}

void parseRange(const std::string &text, Arguments &result)
{
    // Splits at the first colon; a second one, as in "1:2:3", stays in the end part and fails the
    // digit test there.
    const std::size_t colon = text.find(':');
    std::optional<Seconds> start, end;
    if (colon != std::string::npos) {
        start = parseSeconds(text.substr(0, colon));
        end = parseSeconds(text.substr(colon + 1));
    }
    if (!start || !end)
        throw UsageError("-splitx needs START:END in seconds (like 1490:1601), not '" + text + "'");
    // Compared as microseconds, not as text, so "10:10.0" is refused as an empty range.
    if (start->microseconds >= end->microseconds)
        throw UsageError("-splitx " + text + ": the start must come before the end");
    result.cutStart = *start;
    result.cutEnd = *end;
}

bool fileExists(const std::string &path)
{
    // Follows links, so a link whose target is gone counts as no file, while a folder counts as
    // existing.
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

Arguments parseArguments(const std::vector<std::string> &args)
{
    if (args.empty())
        throw UsageError("nothing to do");
    Arguments result;
    bool help = false;
    bool cut = false;
    bool optionsEnded = false;
    // Both ways of naming the input, a bare name and a word after "--", pass through here, so the
    // limit of one holds across them.
    const auto setInput = [&](const std::string &name) {
        if (result.input)
            throw UsageError("more than one input file: '" + *result.input + "' and '" + name + "'");
        if (name.empty())
            throw UsageError("empty input file name");
        result.input = name;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (optionsEnded) {
            setInput(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-cat") {
            result.appended.push_back(valueOf(args, i));
        } else if (arg == "-out") {
            // An empty output can stand for "not given yet" because valueOf refuses empty values.
            if (!result.output.empty())
                throw UsageError("-out given twice");
            result.output = valueOf(args, i);
        } else if (arg == "-tmp") {
            // A repeated -tmp is accepted and the last one wins.
            result.tempFolder = valueOf(args, i);
        } else if (arg == "-splitx") {
            if (cut)
                throw UsageError("-splitx given twice");
            cut = true;
            parseRange(valueOf(args, i), result);
        } else if (arg == "-h" || arg == "-help" || arg == "--help") {
            help = true;
        } else {
            // A name that looks like an option and names no file is most likely a misspelt option.
            if (arg.size() > 1 && arg[0] == '-' && !fileExists(arg))
                throw UsageError("unknown option '" + arg + "' (or missing input file)");
            setInput(arg);
        }
    }

    // Comes before the checks on combinations, so -h needs no other option. A word refused inside
    // the loop still throws, even with -h present.
    if (help) {
        result.mode = Arguments::Mode::Help;
        return result;
    }
    const bool join = !result.appended.empty();
    if (join && cut)
        throw UsageError("-cat and -splitx cannot be used together");
    if (!join && !cut)
        throw UsageError("nothing to do: give -cat FILE or -splitx START:END");
    if (result.output.empty())
        throw UsageError("-out DST is missing");
    // Only a cut requires the input; a join may go without one.
    if (cut && !result.input)
        throw UsageError("-splitx needs the file to cut");
    result.mode = join ? Arguments::Mode::Join : Arguments::Mode::Cut;
    return result;
}

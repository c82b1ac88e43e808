#include "BatchServer.h"

#include "Job.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

const char *const batchOption = "-batch";
const char *const batchGreeting = "mp4box-batch 1";

namespace {

// Bounds of a job, far above any real command line, so that a garbled length cannot exhaust memory.
constexpr std::size_t kMaxArguments = 1000;
constexpr std::size_t kMaxArgumentBytes = 1 << 20;

class MalformedJob : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file descriptor closed with its owner.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }
    int get() const { return fd_; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// A decimal number alone on a line, at most Max. Empty at the end of the input before the line begins.
std::optional<std::size_t> readNumberLine(std::size_t max, const char *what)
{
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || end != line.data() + line.size() || line.empty() || value > max)
        throw MalformedJob(std::string("bad ") + what + ": \"" + line + '"');
    return value;
}

// The next job's arguments; empty at the end of the input.
std::optional<std::vector<std::string>> readJob()
{
    const std::optional<std::size_t> count = readNumberLine(kMaxArguments, "argument count");
    if (!count)
        return std::nullopt;
    std::vector<std::string> args;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::optional<std::size_t> length = readNumberLine(kMaxArgumentBytes, "argument length");
        if (!length)
            throw MalformedJob("input ended inside a job");
        std::string argument(*length, '\0');
        if (!std::cin.read(argument.data(), std::streamsize(argument.size())))
            throw MalformedJob("input ended inside an argument");
        args.push_back(std::move(argument));
    }
    return args;
}

struct Outcome {
    bool signaled = false;
    int number = 0;  // the exit status, or the signal that ended the job
    std::string errorOutput;
};

// In the forked process: nothing to read, output thrown away, error output into the pipe; then the
// job, as a run of its own would do it.
[[noreturn]] void runChild(const std::vector<std::string> &args, int errorPipe, pid_t server)
{
    // A job never outlives its server: the program that waits for the answer is gone with it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != server)
        ::_exit(1);
    const Descriptor nothing(::open("/dev/null", O_RDWR));
    if (nothing.get() < 0 || ::dup2(nothing.get(), STDIN_FILENO) < 0 || ::dup2(nothing.get(), STDOUT_FILENO) < 0
        || ::dup2(errorPipe, STDERR_FILENO) < 0)
        ::_exit(1);
    const int status = runJob(args);
    std::cout.flush();
    std::cerr.flush();
    ::_exit(status);
}

Outcome runForked(const std::vector<std::string> &args)
{
    int ends[2];
    if (::pipe(ends) != 0)
        throw std::runtime_error("cannot make a pipe for a job");
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    std::cout.flush();
    const pid_t server = ::getpid();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot start a job");
    if (child == 0) {
        readEnd.reset();
        runChild(args, writeEnd.get(), server);
    }
    writeEnd.reset();

    Outcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(readEnd.get(), buffer, sizeof buffer);
        if (got > 0)
            outcome.errorOutput.append(buffer, std::size_t(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("lost a job");
    }
    outcome.signaled = WIFSIGNALED(status);
    outcome.number = outcome.signaled ? WTERMSIG(status) : WEXITSTATUS(status);
    return outcome;
}

void answer(const Outcome &outcome)
{
    std::cout << (outcome.signaled ? "signal " : "exit ") << outcome.number << ' ' << outcome.errorOutput.size() << '\n'
              << outcome.errorOutput;
    std::cout.flush();
}

}  // namespace

int serveBatch()
{
    std::cout << batchGreeting << '\n';
    std::cout.flush();
    try {
        while (const std::optional<std::vector<std::string>> job = readJob())
            answer(runForked(*job));
        return 0;
    } catch (const MalformedJob &error) {
        std::cerr << "mp4box -batch: " << error.what() << '\n';
        return 2;
    } catch (const std::exception &error) {
        std::cerr << "mp4box -batch: " << error.what() << '\n';
        return 1;
    }
}

#pragma once
// The output of a job while it is being written: a file with a temporary name beside the destination,
// renamed onto the destination only when the job succeeded and removed on every other path (including
// SIGINT/SIGTERM/SIGHUP), so that a destination never holds a partial result.

#include <string>

class PendingFile {
public:
    // Creates an empty file with a unique name in the destination's folder. Throws std::runtime_error.
    explicit PendingFile(std::string destination);
    ~PendingFile();
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    const std::string &path() const { return path_; }

    // Puts the finished file in place of the destination (atomically). Throws std::runtime_error.
    void commit();

private:
    std::string destination_;
    std::string path_;
    bool committed_ = false;
};

#pragma once
// The output of a job while it is being written: a file with a temporary name beside the destination,
// renamed onto the destination only when the job succeeded and removed on every other path (including
// SIGINT/SIGTERM/SIGHUP), so that a destination never holds a partial result. The file stays locked while
// the job runs; pending files that nobody holds (left by a run that was killed) are removed when the next
// job starts writing into their folder.

#include <string>

class PendingFile {
public:
    // Removes the leftovers of killed runs in the destination's folder, then creates an empty file with a
    // unique name there. Throws std::runtime_error.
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
    int fd_ = -1;  // holds the lock
    bool committed_ = false;
};

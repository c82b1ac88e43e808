#include "PendingFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

// The one pending file of the process, for the signal handler (which may only call unlink and raise).
char signalPath[4096];
volatile std::sig_atomic_t signalPathSet = 0;

void removeAndDie(int signalNumber)
{
    if (signalPathSet)
        ::unlink(signalPath);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void watchSignals(const std::string &path)
{
    static bool installed = false;
    if (!installed) {
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            std::signal(s, removeAndDie);
        installed = true;
    }
    if (path.size() < sizeof signalPath) {
        std::memcpy(signalPath, path.c_str(), path.size() + 1);
        signalPathSet = 1;
    }
}

void forgetSignals() { signalPathSet = 0; }

std::string folderOf(const std::string &file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

const std::string pendingPrefix = ".mp4box-";
constexpr std::size_t pendingRandomLetters = 6;  // mkstemp's XXXXXX

bool sameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A run that was killed outright (SIGKILL, a power cut) leaves its pending file behind. A live run holds a
// lock on its own for its whole life, so a pending file nobody holds is such a leftover.
void removeLeftovers(const std::string &folder)
{
    DIR *listing = ::opendir(folder.c_str());
    if (!listing)
        return;  // creating the pending file will tell what is wrong with the folder
    while (const dirent *entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != pendingPrefix.size() + pendingRandomLetters
            || name.compare(0, pendingPrefix.size(), pendingPrefix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::lstat(path.c_str(), &named) == 0 && sameFile(held, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(listing);
}

}  // namespace

PendingFile::PendingFile(std::string destination) : destination_(std::move(destination))
{
    const std::string folder = folderOf(destination_);
    removeLeftovers(folder);
    // Another run cleaning the folder may take a file between its creation and its lock: then the name
    // no longer leads to the locked file, and a new one is made.
    for (;;) {
        std::string pattern = folder + "/" + pendingPrefix + std::string(pendingRandomLetters, 'X');
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error("cannot create a file in the folder '" + folder + "' to write '" + destination_
                                     + "': " + std::strerror(errno));
        // A file system without locks cannot tell leftovers either: nothing is ever removed there.
        const bool locked = ::flock(fd_, LOCK_EX) == 0;
        struct stat held, named;
        if (!locked || (::fstat(fd_, &held) == 0 && ::lstat(name.data(), &named) == 0 && sameFile(held, named))) {
            path_ = name.data();
            break;
        }
        ::close(fd_);
    }
    watchSignals(path_);
    // mkstemp makes the file private; the result gets the permissions of any newly created file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

PendingFile::~PendingFile()
{
    if (!committed_) {
        ::unlink(path_.c_str());
        forgetSignals();
    }
    ::close(fd_);
}

void PendingFile::commit()
{
    if (::rename(path_.c_str(), destination_.c_str()) != 0)
        throw std::runtime_error("cannot write '" + destination_ + "': " + std::strerror(errno));
    forgetSignals();
    committed_ = true;
}

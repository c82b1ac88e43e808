#include "PendingFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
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

void forgetSignals()
{
    signalPathSet = 0;
}

std::string folderOf(const std::string &file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

}  // namespace

PendingFile::PendingFile(std::string destination) : destination_(std::move(destination))
{
    const std::string folder = folderOf(destination_);
    std::string pattern = folder + "/.mp4box-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw std::runtime_error("cannot create a file in the folder '" + folder + "' to write '" +
                                 destination_ + "': " + std::strerror(errno));
    path_ = name.data();
    watchSignals(path_);
    // mkstemp makes the file private; the result gets the permissions of any newly created file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
}

PendingFile::~PendingFile()
{
    if (!committed_) {
        ::unlink(path_.c_str());
        forgetSignals();
    }
}

void PendingFile::commit()
{
    if (::rename(path_.c_str(), destination_.c_str()) != 0)
        throw std::runtime_error("cannot write '" + destination_ + "': " + std::strerror(errno));
    forgetSignals();
    committed_ = true;
}

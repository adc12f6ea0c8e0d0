/*
 * Holds an exclusive flock on a path for as long as the object lives, against other processes and
 * other threads alike. A map shared by the process records the descriptor, depth and owner for
 * each path. The constructor deepens an entry of its own thread or takes a new lock, and the last
 * destructor releases it.
 */
#include "sim/FileLock.h"

#include "sim/SimError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace twqz::sim {

namespace {

// Locks this process holds, so the holding thread may lock again (a second flock on another
// descriptor of the same file would wait for itself).
struct Held {
    int fd;
    int depth;
    std::thread::id owner;
};
std::mutex heldMutex;
std::map<std::string, Held>& held()
{
    static std::map<std::string, Held> m;
    return m;
}

} // namespace

FileLock::FileLock(const std::string& path) : path_(path)
{
    {
        std::lock_guard<std::mutex> g(heldMutex);
        auto it = held().find(path);
        if (it != held().end() && it->second.owner == std::this_thread::get_id()) {
            ++it->second.depth;
            return;
        }
    }
    // heldMutex is free during the wait, since the holder needs it in its destructor to let go.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw SimError(SimError::Kind::Io, "cannot open lock file " + path + ": " + std::strerror(errno));
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        int err = errno;
        ::close(fd);
        throw SimError(SimError::Kind::Io, "cannot lock " + path + ": " + std::strerror(err));
    }
    std::lock_guard<std::mutex> g(heldMutex);
    held()[path] = Held{fd, 1, std::this_thread::get_id()};
}

FileLock::~FileLock()
{
    // Kept until the erase, so the next holder cannot store its entry before the old one is gone.
    std::lock_guard<std::mutex> g(heldMutex);
    auto it = held().find(path_);
    if (it == held().end() || --it->second.depth > 0)
        return;
    ::flock(it->second.fd, LOCK_UN);
    ::close(it->second.fd);
    held().erase(it);
}

} // namespace twqz::sim

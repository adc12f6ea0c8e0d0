#include "sim/AtomicFile.h"

#include "sim/SimError.h"
#include "tempfile/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace twqz::sim {

namespace {

[[noreturn]] void ioFail(const std::string& what, const std::string& path, int err)
{
    throw SimError(SimError::Kind::Io, what + " " + path + ": " + std::strerror(err));
}

} // namespace

std::optional<std::string> AtomicFile::read(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        ioFail("cannot open", path, errno);
    }
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            ioFail("cannot read", path, err);
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

void AtomicFile::replace(const std::string& path, const std::string& content)
{
    // The world's state ends with the machine: a killed process must find old or new, a power loss
    // need not, and a flush at every virtual wait made the world's tests wait on the disk.
    if (!twqz::WholeFile::replace(path, content, 0644, twqz::WholeFile::kNoGroup, twqz::WholeFile::Flush::ForProcesses))
        ioFail("cannot replace", path, errno);
}

unsigned long long AtomicFile::version(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    unsigned long long v = static_cast<unsigned long long>(st.st_ino);
    v = v * 1000003ULL ^ static_cast<unsigned long long>(st.st_size);
    v = v * 1000003ULL ^ static_cast<unsigned long long>(st.st_mtim.tv_sec);
    v = v * 1000003ULL ^ static_cast<unsigned long long>(st.st_mtim.tv_nsec);
    return v == 0 ? 1 : v;
}

} // namespace twqz::sim

#include "sim/AtomicFile.h"

#include "sim/SimError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace twqz::sim {

namespace {

[[noreturn]] void ioFail(const std::string& what, const std::string& path, int err)
{
    throw SimError(SimError::Kind::Io, what + " " + path + ": " + std::strerror(err));
}

std::string folderOf(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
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
    std::string tmpl = path + ".tmp-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0)
        ioFail("cannot create a temporary file for", path, errno);
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            ::unlink(name.data());
            ioFail("cannot write", path, err);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(name.data());
        ioFail("cannot flush", path, err);
    }
    ::close(fd);
    if (::rename(name.data(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(name.data());
        ioFail("cannot replace", path, err);
    }
    // Make the rename itself durable.
    int dfd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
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

#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "profilekit/ProfileKitException.h"
#include "tempfile/TemporaryFile.h"

namespace profilekit {

namespace {

std::string folderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string errnoText() { return std::strerror(errno); }

} // namespace

void AtomicFile::write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (path.empty() || path.back() == '/')
        throw ProfileKitException(IccProfErrBadArgument, "save path names no file");
    const std::string folder = folderOf(path);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw ProfileKitException(IccProfErrFolderNotFound, "folder does not exist: " + folder);

    mode_t mode = 0644;
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode))
            throw ProfileKitException(IccProfErrWrite, "target is not a regular file: " + path);
        mode = target.st_mode & 07777;
    }

    std::string name;
    const int fd = twqz::TemporaryFile::create(path, &name);
    if (fd < 0) {
        const std::string reason = errnoText();
        twqz::TemporaryFile::removeStale(folder);
        throw ProfileKitException(IccProfErrWrite, "cannot create a file in " + folder + ": " + reason);
    }

    // The temporary is renamed into place while still open: its lock tells a cleaner that a save holds it.
    auto fail = [&](const std::string& what) {
        const std::string reason = errnoText();
        ::unlink(name.c_str());
        ::close(fd);
        twqz::TemporaryFile::removeStale(folder);
        throw ProfileKitException(IccProfErrWrite, what + ": " + reason);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write " + path);
        }
        done += static_cast<size_t>(n);
    }
    if (::fchmod(fd, mode) != 0)
        fail("cannot set the mode of " + path);
    if (::fsync(fd) != 0)
        fail("cannot flush " + path);
    if (::rename(name.c_str(), path.c_str()) != 0)
        fail("cannot replace " + path);
    // Written and flushed before the rename: a late close error loses nothing.
    ::close(fd);
}

std::vector<uint8_t> AtomicFile::read(const std::string& path, size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ProfileKitException(IccProfErrOpen, "cannot open " + path + ": " + errnoText());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw ProfileKitException(IccProfErrOpen, "not a readable profile file: " + path);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return bytes;
}

} // namespace profilekit

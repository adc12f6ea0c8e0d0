/*
 * Saves check the folder and the target first, then leave the replacement to WholeFile; reads load
 * one regular file into memory under a size limit. System call failures that are reported become
 * ProfileKitException with a code for the exported calls.
 */
#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "profilekit/ProfileKitException.h"
#include "tempfile/TemporaryFile.h"
#include "tempfile/WholeFile.h"

namespace profilekit {

namespace {

std::string errnoText() { return std::strerror(errno); }

} // namespace

void AtomicFile::write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (path.empty() || path.back() == '/')
        throw ProfileKitException(IccProfErrBadArgument, "save path names no file");
    const std::string folder = twqz::WholeFile::folderOf(path);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw ProfileKitException(IccProfErrFolderNotFound, "folder does not exist: " + folder);

    mode_t mode = 0644;
    struct stat target {};
    // When stat fails the target counts as new and keeps the 0644 default.
    if (::stat(path.c_str(), &target) == 0) {
        if (!S_ISREG(target.st_mode))
            throw ProfileKitException(IccProfErrWrite, "target is not a regular file: " + path);
        // The mask drops the file type and keeps the permission bits, so a target of 0100600 is
        // replaced by a file of mode 0600.
        mode = target.st_mode & 07777;
    }

    if (!twqz::WholeFile::replace(path, bytes.data(), bytes.size(), mode)) {
        // Taken before the cleanup, whose own system calls may overwrite errno.
        const std::string reason = errnoText();
        // Temporaries of other profiles a killed save left go too.
        twqz::TemporaryFile::removeStale(folder);
        throw ProfileKitException(IccProfErrWrite, "cannot write " + path + ": " + reason);
    }
}

std::vector<uint8_t> AtomicFile::read(const std::string& path, size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ProfileKitException(IccProfErrOpen, "cannot open " + path + ": " + errnoText());
    struct stat st {};
    // Checking the descriptor rather than the path ensures the file measured is the one read. A
    // size equal to maxBytes is accepted.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw ProfileKitException(IccProfErrOpen, "not a readable profile file: " + path);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        // A signal interrupted the read before any data arrived; try again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file that shrank after fstat yields just the bytes read, without trailing zeros.
    bytes.resize(done);
    return bytes;
}

} // namespace profilekit

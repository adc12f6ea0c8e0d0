/*
 * Saves a file by building the complete new version under a temporary name and renaming it over
 * the target, which the system does in one step. A save clears leftovers of the same target, takes
 * a locked temporary, writes, sets group and mode, flushes if asked and renames. If writing,
 * flushing or renaming fails, the temporary is removed and the target stays as it was.
 */
#include "tempfile/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tempfile/TemporaryFile.h"

namespace twqz {

namespace {

bool writeAll(int fd, const void* bytes, std::size_t size)
{
    const char* p = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        // write may take fewer bytes than asked: of 10 bytes with 4 taken, 6 are left for the next
        // round.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Read, not set: umask() would change it for every thread for a moment.
mode_t currentUmask()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value & 0777);
                break;
            }
        }
        std::fclose(status);
    }
    return mask;
}

} // namespace

std::string WholeFile::folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t WholeFile::modeOr(const std::string& path, mode_t fallback)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 07777;
    return fallback;
}

bool WholeFile::syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return synced;
}

bool WholeFile::replace(const std::string& path, const void* bytes, std::size_t size, mode_t mode, gid_t group,
                        Flush flush)
{
    if (path.empty() || path.back() == '/') {
        errno = EISDIR;
        return false;
    }
    TemporaryFile::removeStaleOf(path);
    std::string name;
    const int fd = TemporaryFile::create(path, &name);
    if (fd < 0)
        return false;
    // kCreateMode has all bits set and is a marker, not a mode; with umask 022 it becomes 0644
    // here.
    if (mode == kCreateMode)
        mode = 0666 & ~currentUmask();
    bool ok = writeAll(fd, bytes, size);
    // A user id of -1 leaves the owner alone. If the group is refused, 0664 becomes 0604, so the
    // group the file has instead gains no access. This comes before fchmod, which applies the
    // reduced mode, and because a change of group can clear the set-id bits.
    if (ok && group != kNoGroup && ::fchown(fd, static_cast<uid_t>(-1), group) != 0)
        mode &= ~static_cast<mode_t>(S_IRWXG);
    // Flushed before the rename, so that what the name points to is whole even after a power loss; renamed
    // while still open, so its lock keeps a cleaner off it until it is in place.
    const bool toDisk = flush == Flush::ToDisk;
    ok = ok && ::fchmod(fd, mode) == 0 && (!toDisk || ::fsync(fd) == 0) && ::rename(name.c_str(), path.c_str()) == 0;
    // Kept here because unlink, close and the folder flush can overwrite errno.
    const int err = errno;
    if (!ok)
        ::unlink(name.c_str());
    ::close(fd);
    if (ok && toDisk)
        syncFolder(folderOf(path));
    errno = err;
    return ok;
}

} // namespace twqz

/*
 * Keeps new files out of a folder for the object's lifetime by removing its write permission and,
 * for root, whom permission bits do not stop, by also setting the immutable flag. Whether that
 * worked is found out by trying to create a file.
 */
#include "twqz_test/UnwritableFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace twqz_test {

namespace {

bool setImmutable(const std::string& folder, bool on)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only this bit changes in the flags just read, so the folder's other flags survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

UnwritableFolder::UnwritableFolder(std::string folder) : folder_(std::move(folder))
{
    ::chmod(folder_.c_str(), 0555);
    if (::geteuid() == 0)
        immutable_ = setImmutable(folder_, true);
}

UnwritableFolder::~UnwritableFolder()
{
    // The flag has to go first, since chmod fails on an immutable folder.
    if (immutable_)
        setImmutable(folder_, false);
    ::chmod(folder_.c_str(), 0755);
}

bool UnwritableFolder::holds() const
{
    const std::string probe = folder_ + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
}

} // namespace twqz_test

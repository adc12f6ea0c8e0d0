#include "CSemaphoreControl.h"

#include "LockKey.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "HeldSemaphores.h"
#include "LockName.h"
#include "SharedFolderCheck.h"
#include "UniqueFd.h"
#include "dxlock/dxlock.h"

namespace {

constexpr const char* kLockFolder = "VORA";
constexpr std::size_t kMaxFolderPath = 1024;
// Lock folder like a shared temporary folder: everyone may add, only owners remove.
constexpr mode_t kFolderMode = 01777;
// Every user's process rewrites the count, nobody executes it.
constexpr mode_t kFileMode = 0666;

int semop1(int id, short delta, short flags)
{
    sembuf op{};
    op.sem_num = 0;
    op.sem_op = delta;
    op.sem_flg = flags;
    int r;
    do {
        r = ::semop(id, &op, 1);
    } while (r < 0 && errno == EINTR);
    return r;
}

// Opens (and creates when missing) the lock folder beneath the shared folder,
// refusing a symbolic link or anything but a directory.
int openOrMakeLockFolder(const std::string& folder)
{
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dfd >= 0 || errno != ENOENT)
        return dfd;
    if (::mkdir(folder.c_str(), kFolderMode) == 0) {
        dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dfd >= 0)
            ::fchmod(dfd, kFolderMode); // whatever the creation mask
        return dfd;
    }
    if (errno != EEXIST)
        return -1;
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The lock folder, when it is one that others cannot tamper with (SharedFolderCheck).
int openLockFolder(const std::string& folder)
{
    UniqueFd dfd(openOrMakeLockFolder(folder));
    struct stat st {};
    if (dfd.get() < 0 || ::fstat(dfd.get(), &st) != 0 || !dxlock::CheckSharedFolder(folder, st))
        return -1;
    return dfd.release();
}

// Opens the regular lock file `name` in dfd read-write and takes its exclusive
// advisory lock. The file is checked to still be the one the name points at
// once the lock is held: a closer may have deleted it meanwhile.
int openLockedFile(int dfd, const std::string& name, bool create)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        UniqueFd fd(::openat(dfd, name.c_str(), flags));
        if (fd.get() < 0 && errno == ENOENT && create) {
            fd.reset(::openat(dfd, name.c_str(), flags | O_CREAT | O_EXCL, kFileMode));
            if (fd.get() < 0 && errno == EEXIST)
                continue;
            if (fd.get() >= 0)
                ::fchmod(fd.get(), kFileMode);
        }
        if (fd.get() < 0)
            return -1;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            return -1;
        // Removed by its last closer since it was opened: the name is looked up again.
        if (st.st_nlink == 0)
            continue;
        // A second name would let the count be written into a file elsewhere (a hard link).
        if (st.st_nlink != 1)
            return -1;
        int r;
        do {
            r = ::flock(fd.get(), LOCK_EX);
        } while (r < 0 && errno == EINTR);
        if (r != 0)
            return -1;
        struct stat now {};
        if (::fstatat(dfd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && create)
                continue;
            return -1;
        }
        if (now.st_dev != st.st_dev || now.st_ino != st.st_ino)
            continue;
        return fd.release();
    }
    return -1;
}

// Splits a lock-file path into its folder and its name.
bool splitPath(const std::string& path, std::string& folder, std::string& name)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    folder = path.substr(0, slash);
    name = path.substr(slash + 1);
    return !folder.empty() && !name.empty();
}

bool isIdle(int id) { return ::semctl(id, 0, GETNCNT) == 0 && ::semctl(id, 0, GETVAL) == 1; }

} // namespace

CSemaphoreControl::~CSemaphoreControl()
{
    if (semId_ < 0)
        return;
    std::string folder, name;
    if (!splitPath(lockFilePath_, folder, name))
        return;
    UniqueFd dfd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dfd.get() < 0)
        return;
    UniqueFd fd(openLockedFile(dfd.get(), name, false));
    // Without the file lock a new locker could pick the semaphore up between
    // the idle check and the removal, so nothing is removed then.
    if (fd.get() < 0)
        return;
    const int count = LoadNumberFromFile(fd.get());
    if (count > 0)
        WriteNumberToFile(fd.get(), count - 1);
    if (count <= 1 && isIdle(semId_) && ::semctl(semId_, 0, IPC_RMID) == 0)
        ::unlinkat(dfd.get(), name.c_str(), 0);
}

int CSemaphoreControl::CreateNewSemaphore(const std::string& a, const std::string& b, const char* kind,
                                          DetailError& detail)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (semId_ >= 0) {
        detail.code = DXL_DETAIL_ALREADY_OPEN;
        return semId_;
    }
    if (!IsSafeLockName(a) || !IsSafeLockName(b)) {
        detail.code = DXL_DETAIL_KEY_OR_SEMAPHORE;
        return -1;
    }
    const std::string shared = GetSharedUserDataFolderPath();
    if (shared.empty()) {
        detail.code = DXL_DETAIL_NO_LOCK_FILE;
        return -1;
    }
    const std::string folder = shared + "/" + kLockFolder;
    const std::string name = std::string("VORA.") + a + "." + b + "." + kind;
    const std::string path = folder + "/" + name;

    UniqueFd dfd(openLockFolder(folder));
    UniqueFd fd(dfd.get() >= 0 ? openLockedFile(dfd.get(), name, true) : -1);
    if (fd.get() < 0) {
        detail.code = DXL_DETAIL_NO_LOCK_FILE;
        return -1;
    }

    int id = -1;
    const key_t key = dxlock::LockKeyForFile(path);
    if (key != -1) {
        const int count = LoadNumberFromFile(fd.get());
        id = ::semget(key, 1, IPC_CREAT | IPC_EXCL | 0666);
        if (id >= 0) {
            if (::semctl(id, 0, SETVAL, 1) != 0) {
                // An uninitialised semaphore would stay held for everyone.
                ::semctl(id, 0, IPC_RMID);
                id = -1;
            } else if (count != 1) {
                WriteNumberToFile(fd.get(), 1);
            }
        } else if (errno == EEXIST) {
            id = ::semget(key, 1, 0);
            if (id >= 0)
                WriteNumberToFile(fd.get(), count + 1);
        }
    }
    fd.reset();
    detail.code = id >= 0 ? DXL_DETAIL_OPENED : DXL_DETAIL_KEY_OR_SEMAPHORE;
    if (id >= 0) {
        semId_ = id;
        lockFilePath_ = path;
    }
    return id;
}

void CSemaphoreControl::forget(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (semId_ == id)
        semId_ = -1;
}

int CSemaphoreControl::WaitSemaphore(const std::string& a, const std::string& b, const char* kind, signed char wait,
                                     DetailError& detail)
{
    const short flags = static_cast<short>(SEM_UNDO | (wait == 0 ? IPC_NOWAIT : 0));
    int id = CreateNewSemaphore(a, b, kind, detail);
    if (id < 0)
        return -1;
    int r = semop1(id, -1, flags);
    if (r != 0 && (errno == EINVAL || errno == EIDRM)) {
        // Removed by another process's last close: open it anew, once.
        forget(id);
        id = CreateNewSemaphore(a, b, kind, detail);
        if (id < 0)
            return -1;
        r = semop1(id, -1, flags);
    }
    if (r == 0) {
        std::string path;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            path = lockFilePath_;
        }
        HeldSemaphores::instance().markHeld(path);
        return 0;
    }
    return errno == EAGAIN ? -2 : -1;
}

bool CSemaphoreControl::ReleaseSemaphore()
{
    int id;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (semId_ < 0)
            return false;
        id = semId_;
        path = lockFilePath_;
    }
    return HeldSemaphores::instance().release(path, [id] { return semop1(id, 1, SEM_UNDO) == 0; });
}

int CSemaphoreControl::LoadNumberFromFile(int fd)
{
    std::string text;
    char buf[64];
    off_t off = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, off);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        off += n;
    }
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

bool CSemaphoreControl::WriteNumberToFile(int fd, int count)
{
    const std::string text = std::to_string(count);
    if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        return false;
    return ::ftruncate(fd, static_cast<off_t>(text.size())) == 0;
}

std::string CSemaphoreControl::GetSharedUserDataFolderPath()
{
    const char* env = std::getenv(DXL_SHARED_DIR_ENV);
    std::string path = env && *env ? env : DXL_SHARED_DIR_DEFAULT;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.size() > kMaxFolderPath)
        return {};
    // Nothing else provides the shared folder here, so the first user makes it.
    if (::mkdir(path.c_str(), kFolderMode) == 0)
        ::chmod(path.c_str(), kFolderMode);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !dxlock::CheckSharedFolder(path, st))
        return {};
    return path;
}

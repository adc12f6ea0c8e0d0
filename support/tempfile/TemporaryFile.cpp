#include "tempfile/TemporaryFile.h"

#include "tempfile/WholeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

namespace twqz {

namespace {

const char kSuffix[] = ".XXXXXX";
const std::size_t kRandomLength = 6;
// Each try loses only to a cleaner that took the new file in the moment before it was locked.
const int kCreateTries = 8;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool endsWithProfileExtension(const std::string& name, std::size_t end)
{
    if (end < 4)
        return false;
    std::string ext = name.substr(end - 4, 4);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".icc" || ext == ".icm";
}

// The length of the name a temporary's suffix follows, or npos when fileName has no such suffix.
std::size_t targetLength(const std::string& fileName)
{
    if (fileName.size() < kRandomLength + 1)
        return std::string::npos;
    const std::size_t dot = fileName.size() - kRandomLength - 1;
    if (fileName[dot] != '.')
        return std::string::npos;
    for (std::size_t i = dot + 1; i < fileName.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(fileName[i])))
            return std::string::npos;
    }
    return dot;
}

template <typename Matches>
std::size_t removeUnheld(const std::string& folder, Matches matches)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> candidates;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (matches(std::string(entry->d_name)))
            candidates.push_back(entry->d_name);
    }
    ::closedir(dir);

    std::size_t removed = 0;
    for (const std::string& name : candidates) {
        const std::string path = folder + "/" + name;
        // Never follows a link and never waits on a named pipe.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat held {
        }, named{};
        // Locked by nobody else: the save that made it is gone. The name must still be this file when it goes.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && sameFile(held, named) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace

int TemporaryFile::create(const std::string& target, std::string* name)
{
    for (int attempt = 0; attempt < kCreateTries; ++attempt) {
        std::vector<char> path(target.begin(), target.end());
        path.insert(path.end(), kSuffix, kSuffix + sizeof(kSuffix) - 1);
        path.push_back('\0');
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // A cleaner may have locked (and be removing) the file between its creation and this lock:
        // then it is not ours any more, and another name is tried.
        struct stat held {
        }, named{};
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (locked && ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.data(), &named) == 0 &&
            sameFile(held, named)) {
            *name = path.data();
            return fd;
        }
        ::close(fd);
        if (!locked && errno != EWOULDBLOCK)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool TemporaryFile::isProfileTemporary(const std::string& fileName)
{
    const std::size_t dot = targetLength(fileName);
    return dot != std::string::npos && endsWithProfileExtension(fileName, dot) && dot > 4;
}

bool TemporaryFile::isTemporaryOf(const std::string& fileName, const std::string& targetName)
{
    return !targetName.empty() && targetLength(fileName) == targetName.size() &&
           fileName.compare(0, targetName.size(), targetName) == 0;
}

std::size_t TemporaryFile::removeStale(const std::string& folder)
{
    return removeUnheld(folder, [](const std::string& name) { return isProfileTemporary(name); });
}

std::size_t TemporaryFile::removeStaleIn(const std::string& folder)
{
    return removeUnheld(folder, [](const std::string& name) {
        const std::size_t length = targetLength(name);
        return length != std::string::npos && length > 0;
    });
}

std::size_t TemporaryFile::removeStaleOf(const std::string& target)
{
    const std::size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return removeUnheld(WholeFile::folderOf(target),
                        [&](const std::string& entry) { return isTemporaryOf(entry, name); });
}

} // namespace twqz

/*
 * Hands out a random key kept in a file of the given folder and makes it on first use. The file is
 * read first; when it yields no key, a new one is written to a temporary file and then linked to
 * the final name, so the name never shows a half-written key. If another process got its key there
 * first, that one is returned.
 */
#include "utils/InstallationKey.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <openssl/rand.h>

#include "utils/HexText.h"

namespace tw::rizazoru {
namespace {

constexpr std::size_t kKeyDigits = 32;

bool isKey(const std::string& text)
{
    if (text.size() != kKeyDigits)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// The key in the file, empty when there is no file or no key in it; owner-only afterwards.
std::string readKey(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as having no key. Any other failure, a symbolic link
        // included, throws, so a key that merely cannot be read is not replaced.
        if (errno == ENOENT)
            return std::string();
        throw Poco::FileAccessDeniedException("cannot read the record key", path);
    }
    // One byte more than a key, so that a longer file fails isKey's length test instead of passing
    // by its first 32 digits.
    char buffer[kKeyDigits + 1];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    const std::string text = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    return isKey(text) ? text : std::string();
}

std::string makeKey()
{
    // 16 random bytes become 32 lower-case digits, the form isKey accepts.
    unsigned char random[kKeyDigits / 2];
    if (RAND_bytes(random, sizeof random) != 1)
        throw Poco::IOException("no random bytes for the record key");
    return ToHex(std::string(reinterpret_cast<const char*>(random), sizeof random));
}

// Puts the key in place as a fresh owner-only file; a key another process put there first wins.
std::string storeKey(const std::string& path, const std::string& key)
{
    // The process id keeps the temporary names of concurrent processes apart. A leftover of that
    // name is removed first, since O_EXCL refuses an existing file.
    const std::string temporary = path + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw Poco::CreateFileException("cannot make the record key", path);
    const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    std::string stored;
    // link fails with EEXIST where rename would overwrite, which is how a key stored first by
    // another process survives.
    if (written && ::link(temporary.c_str(), path.c_str()) == 0) {
        stored = key;
    } else if (written && errno == EEXIST) {
        stored = readKey(path);
        // What is there is no key: it protects nothing, so the new key replaces it.
        if (stored.empty() && ::rename(temporary.c_str(), path.c_str()) == 0)
            stored = key;
    }
    ::unlink(temporary.c_str());
    if (stored.empty())
        throw Poco::WriteFileException("cannot store the record key", path);
    return stored;
}

} // namespace

std::string InstallationKey::get(const std::string& folder)
{
    if (folder.empty())
        throw Poco::FileNotFoundException("no data folder for the record key");
    const std::string path = folder + "/" + kFileName;
    std::string key = readKey(path);
    if (!key.empty())
        return key;
    Poco::File(folder).createDirectories();
    return storeKey(path, makeKey());
}

} // namespace tw::rizazoru

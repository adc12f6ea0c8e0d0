/*
 * Finds the standard folders of the user and the system, and the place and name of the running
 * executable. A folder comes from its environment variable when that holds an absolute path, else
 * from a default under the home or a fixed system path; it is then created level by level. A base
 * folder that cannot be had is an empty string, and the functions built on it pass that on. The
 * home itself is looked up but not created.
 */
#include "vora/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace vora {

namespace {

// An absolute value of the variable, else "".
std::string fromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value fails here too, since its first character is the terminator, so clearing a
    // variable to "" works like unsetting it.
    if (!value || value[0] != '/')
        return std::string();
    return value;
}

std::string withoutTrailingSeparators(std::string path)
{
    // Stopping at one character keeps the root: "//" becomes "/", not "".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder with every missing level created; "" when that fails.
std::string ensureDirectory(const std::string& wanted, mode_t mode)
{
    if (wanted.empty())
        return wanted;
    std::string path = withoutTrailingSeparators(wanted);
    if (isDirectory(path))
        return path;
    // Starting at 1 skips the root slash. For "/a/b" the loop creates "/a" at 2 and "/a/b" at 4.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        std::string level = path.substr(0, at);
        // EEXIST is expected for the upper levels and when another process creates one meanwhile.
        // It is also the error for a plain file of that name, hence the directory check after the
        // loop.
        if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST)
            return std::string();
    }
    return isDirectory(path) ? path : std::string();
}

std::string underUser(const char* variable, const char* relative)
{
    std::string path = fromEnvironment(variable);
    if (path.empty()) {
        // The home is needed only without a usable variable, so an absolute value works even for a
        // user who has no home.
        std::string home = GetUserDirectory();
        if (home.empty())
            return home;
        path = home + relative;
    }
    return ensureDirectory(path, 0700);
}

std::string common(const char* variable, const char* fallback)
{
    std::string path = fromEnvironment(variable);
    return ensureDirectory(path.empty() ? fallback : path, 0755);
}

std::string databaseFolder(const std::string& applicationData)
{
    if (applicationData.empty())
        return applicationData;
    std::string path = applicationData + "/VORA";
    // The parent must come first, as MakeDirectory creates one level. It also returns false for a
    // folder that already exists, so false alone does not mean failure here.
    MakeDirectory(path);
    path += "/db";
    MakeDirectory(path);
    return path;
}

std::string executablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return std::string();
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold a truncated path. Only a shorter result is known to be whole; otherwise the
        // buffer doubles, 256 to 512 and on.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

const char* const kBundleTail = ".app/Contents/MacOS";

// The bundle when the executable lies in one, else the executable.
std::string moduleLocation()
{
    std::string exe = executablePath();
    std::string folder = RemoveLastPathComponent(exe);
    const std::string tail = kBundleTail;
    // The tail has 19 characters, of which 15 are cut to keep ".app": "/x/My.app/Contents/MacOS"
    // gives "/x/My.app".
    if (folder.size() > tail.size() && folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0)
        return folder.substr(0, folder.size() - (tail.size() - 4));
    return exe;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::string GetUserDirectory()
{
    std::string path = fromEnvironment("TWQZ_HOME");
    if (path.empty())
        path = fromEnvironment("HOME");
    if (path.empty()) {
        struct passwd entry;
        struct passwd* found = nullptr;
        std::vector<char> scratch(4096);
        // A zero result with a null entry means that the user is unknown. The strings of the entry
        // live in scratch, so the path is copied before that goes out of scope.
        if (::getpwuid_r(::getuid(), &entry, scratch.data(), scratch.size(), &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/')
            path = found->pw_dir;
    }
    path = withoutTrailingSeparators(path);
    return isDirectory(path) ? path : std::string();
}

std::string GetTemporaryDirectory() { return common("TMPDIR", "/tmp"); }
std::string GetUserPreferencesDirectory() { return underUser("XDG_CONFIG_HOME", "/.config"); }
std::string GetUserApplicationDataDirectory() { return underUser("XDG_DATA_HOME", "/.local/share"); }
std::string GetDesktopDirectory() { return underUser("XDG_DESKTOP_DIR", "/Desktop"); }
std::string GetUserICCProfilesDirectory() { return underUser("TWQZ_USER_ICC_DIR", "/.local/share/icc"); }
std::string GetCommonICCProfilesDirectory() { return common("TWQZ_COMMON_ICC_DIR", "/usr/share/color/icc"); }
std::string GetCommonApplicationDataDirectory() { return common("TWQZ_COMMON_DATA_DIR", "/var/lib"); }
std::string GetVORAUserDBDirectory() { return databaseFolder(GetUserApplicationDataDirectory()); }
std::string GetVORADBDirectory() { return databaseFolder(GetCommonApplicationDataDirectory()); }

std::string GetExecutableDirectory()
{
    std::string location = moduleLocation();
    if (location.empty())
        return location;
    // Puts back what moduleLocation cut off a bundle.
    if (endsWith(location, ".app"))
        return location + "/Contents/MacOS";
    return RemoveLastPathComponent(location);
}

// For a bundle this is the folder that holds it: "/x" for "/x/My.app", where
// GetExecutableDirectory gives "/x/My.app/Contents/MacOS".
std::string GetModuleDirectory()
{
    std::string location = moduleLocation();
    return location.empty() ? location : RemoveLastPathComponent(location);
}

std::string GetModuleName()
{
    std::string name = GetLastPathComponent(moduleLocation());
    // Only the last extension goes: "My.Tool.app" gives "My.Tool".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool MakeDirectory(const std::string& path) { return ::mkdir(path.c_str(), 0766) == 0; }

std::string GetLastPathComponent(const std::string& path)
{
    std::size_t at = path.rfind('\\');
    if (at == std::string::npos)
        at = path.rfind('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string RemoveLastPathComponent(const std::string& path)
{
    // Must choose the separator as GetLastPathComponent does, so that the two results are the
    // halves of one path. Without a separator both return the whole path.
    std::size_t at = path.rfind('\\');
    if (at == std::string::npos)
        at = path.rfind('/');
    return at == std::string::npos ? path : path.substr(0, at);
}

} // namespace vora

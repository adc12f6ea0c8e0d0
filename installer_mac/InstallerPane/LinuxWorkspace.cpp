/*
 * Finds local volumes by filtering a mounts table on the file system type, and starts a program
 * detached from this one. The table is read anew on each call, so a volume mounted in between is
 * seen. Whether there is a user session decides between starting the program and only printing its
 * path.
 */
#include "LinuxWorkspace.h"

#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// File systems on local disks; virtual, network and memory ones are not volumes a copy could be on.
const std::set<std::string> kLocalTypes = {"ext2", "ext3",  "ext4", "xfs",   "btrfs", "f2fs",    "jfs",
                                           "vfat", "exfat", "ntfs", "ntfs3", "hfs",   "hfsplus", "apfs"};

// Mount points escape space, tab, newline and backslash as octal.
std::string unescape(const std::string& field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The index test demands three characters after the backslash. In "Second\040Disk" the
        // digits "040" are octal for 32, a space; the index moves on by 3 and the loop steps over
        // the last digit. Anything else after a backslash is copied unchanged.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

} // namespace

LinuxWorkspace::LinuxWorkspace(std::string mounts, std::ostream& out) : mounts_(std::move(mounts)), out_(out) {}

std::vector<std::string> LinuxWorkspace::mountedLocalVolumePaths()
{
    std::vector<std::string> paths;
    // A table that cannot be opened gives no lines and so an empty list.
    std::ifstream in(mounts_);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string device, point, type;
        // Splitting at white space works because the table escapes blanks inside a mount point, so
        // unescape must come after the split. A line with fewer than three fields is passed over.
        if (fields >> device >> point >> type && kLocalTypes.count(type))
            paths.push_back(unescape(point));
    }
    return paths;
}

bool LinuxWorkspace::inUserSession()
{
    if (::getuid() == 0)
        return false;
    for (const char* name : {"XDG_SESSION_ID", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as unset.
        if (v && *v)
            return true;
    }
    return false;
}

bool LinuxWorkspace::openFile(const std::string& path)
{
    if (!inUserSession()) {
        // Printing the path counts as success, so a set-up without a session does not report a
        // failure.
        out_ << "Start the application with: " << path << "\n";
        return true;
    }
    // argv takes pointers to writable characters, so the path is copied into a buffer with its own
    // terminating zero.
    std::vector<char> program(path.begin(), path.end());
    program.push_back('\0');
    char* argv[] = {program.data(), nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own session, so that it outlives the set-up.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.data(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself, not through errno. The child is not waited for,
    // so its later exit status is not seen here.
    return spawned == 0;
}

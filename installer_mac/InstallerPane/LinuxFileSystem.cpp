/*
 * Maps the pane's absolute paths onto real ones by putting a root prefix in front of them, then
 * asks the system directly. The queries look at a link itself, not at its target, so a recursive
 * search built on isFolder and contents does not leave its tree or circle through links. The two
 * changing calls answer false and fill in the reason from errno when the system refuses.
 */
#include "LinuxFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <utility>

#include "tempfile/WholeFile.h"

// The trailing slashes go because every path passed in starts with one: root "/" becomes "", so
// "/Applications" stays as it is, and "/tmp/x/" gives "/tmp/x/Applications".
LinuxFileSystem::LinuxFileSystem(std::string root, std::string home) : root_(std::move(root)), home_(std::move(home))
{
    while (!root_.empty() && root_.back() == '/')
        root_.pop_back();
}

std::string LinuxFileSystem::real(const std::string& path) const { return root_ + path; }

bool LinuxFileSystem::exists(const std::string& path)
{
    // lstat also finds a dangling link, which stat would report as missing.
    struct stat st {};
    return ::lstat(real(path).c_str(), &st) == 0;
}

bool LinuxFileSystem::isFolder(const std::string& path)
{
    // A link to a folder is not entered: the search must end.
    std::string p = real(path);
    // With a slash at its end, lstat would follow a link and report the folder behind it. The size
    // test keeps "/" itself.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> LinuxFileSystem::contents(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(real(folder).c_str());
    // A folder that is missing or cannot be read counts as empty. Names come in the order readdir
    // gives them, unsorted.
    if (!dir)
        return names;
    while (const struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
}

bool LinuxFileSystem::move(const std::string& from, const std::string& to, std::string* reason)
{
    // What is moved is flushed first, and the move after it: the file in its new place is whole even after a
    // power loss. The rename itself replaces whatever was there in one step.
    const int fd = ::open(real(from).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A source that cannot be opened, such as a link under O_NOFOLLOW, skips the flush and is
    // still renamed.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (::rename(real(from).c_str(), real(to).c_str()) == 0) {
        twqz::WholeFile::syncFolder(twqz::WholeFile::folderOf(real(to)));
        return true;
    }
    *reason = std::strerror(errno);
    return false;
}

bool LinuxFileSystem::remove(const std::string& path, std::string* reason)
{
    if (::unlink(real(path).c_str()) == 0)
        return true;
    *reason = std::strerror(errno);
    return false;
}

std::vector<std::string> LinuxFileSystem::displayComponents(const std::string& path)
{
    std::string rest = path;
    std::vector<std::string> components;
    // Relies on home_ ending in "/". With home "/home/user/", the path
    // "/home/user/.local/share/Trash/files/A.app" yields "Trash" and "A.app".
    const std::string trash = home_ + ".local/share/Trash/files/";
    if (rest.compare(0, trash.size(), trash) == 0) {
        components.push_back("Trash");
        rest = rest.substr(trash.size());
    }
    std::stringstream parts(rest);
    for (std::string part; std::getline(parts, part, '/');)
        if (!part.empty())
            components.push_back(part);
    return components;
}

/*
 * Maps a client's profile name to a file and answers a refused one with an empty string. A bare
 * name is joined to a profile folder, while a name with a slash is resolved first and then
 * compared with the resolved folders, so dots and links cannot lead outside. Reads may end in the
 * user's or the system's folder, writes only in the user's. writeAtomically checks no path itself,
 * so its path has to come from writablePath.
 */
#include "profile/ProfileFolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "tempfile/TemporaryFile.h"
#include "tempfile/WholeFile.h"
#include "twbase/FileNameRules.h"
#include "vora/Folders.h"

namespace {

bool endsWithProfileExtension(const std::string& name)
{
    if (name.size() <= 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".icc" || ext == ".icm";
}

// A regular file (the entry itself, not what a link points to) of bounded size.
bool isRegularProfileFile(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= ProfileFolders::kMaxProfileBytes;
}

std::string resolved(const std::string& path)
{
    // Given a null buffer, realpath allocates the result, which is freed below. It fails when any
    // part of the path is missing.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string out(real);
    std::free(real);
    return out;
}

bool isInside(const std::string& path, const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::string root = resolved(folder);
    // With root /a/icc, /a/icc/x.icc passes, /a/icc2/x.icc fails on the slash and /a/icc itself on
    // the length.
    return !root.empty() && path.size() > root.size() + 1 && path.compare(0, root.size(), root) == 0 &&
           path[root.size()] == '/';
}

bool isPath(const std::string& name) { return name.find('/') != std::string::npos; }

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A client's path to an existing profile: where it resolves, when that is inside a profile folder.
// Only whole paths, as the profile list gives them: a relative one would depend on the working folder.
std::string readablePathOf(const std::string& path)
{
    // Callers ask isPath first, so there is at least one character for front() to read.
    if (path.front() != '/' || path.find('\0') != std::string::npos)
        return std::string();
    const std::string real = resolved(path);
    // The name tested is the target's: a link x.icc that ends at notes.txt is refused.
    if (real.empty() || !ProfileFolders::isValidName(baseName(real)) || !isRegularProfileFile(real))
        return std::string();
    if (isInside(real, vora::GetUserICCProfilesDirectory()) || isInside(real, vora::GetCommonICCProfilesDirectory()))
        return real;
    return std::string();
}

// A client's path to write: its folder, resolved, must be inside the user's folder.
std::string writablePathOf(const std::string& path)
{
    const std::string name = baseName(path);
    if (path.front() != '/' || path.find('\0') != std::string::npos || !ProfileFolders::isValidName(name))
        return std::string();
    // Only the folder is resolved, because the file may not exist yet and realpath would fail on
    // it.
    const std::string folder = resolved(path.substr(0, path.rfind('/') + 1));
    const std::string user = resolved(vora::GetUserICCProfilesDirectory());
    // isInside is false for the folder itself, hence the separate comparison.
    if (folder.empty() || user.empty() || (folder != user && !isInside(folder, user)))
        return std::string();
    return folder + "/" + name;
}

} // namespace

bool ProfileFolders::isValidName(const std::string& name)
{
    return twbase::IsSingleFileName(name) && endsWithProfileExtension(name);
}

std::string ProfileFolders::findReadable(const std::string& name)
{
    if (isPath(name))
        return readablePathOf(name);
    if (!isValidName(name))
        return std::string();
    // The user's folder comes first, so its file hides one of the same name in the system's.
    for (const std::string& folder : {vora::GetUserICCProfilesDirectory(), vora::GetCommonICCProfilesDirectory()}) {
        if (folder.empty())
            continue;
        const std::string path = folder + "/" + name;
        if (isRegularProfileFile(path))
            return path;
    }
    return std::string();
}

std::string ProfileFolders::writablePath(const std::string& name)
{
    std::string path;
    if (isPath(name)) {
        path = writablePathOf(name);
    } else if (isValidName(name)) {
        const std::string folder = vora::GetUserICCProfilesDirectory();
        if (!folder.empty())
            path = folder + "/" + name;
    }
    if (path.empty())
        return std::string();
    struct stat st;
    // A missing file passes, since a new profile may be created there.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::string();
    return path;
}

bool ProfileFolders::writeAtomically(const std::string& path, const unsigned char* bytes, std::size_t length)
{
    // Profiles are read by every program of the user's session.
    if (twqz::WholeFile::replace(path, bytes, length, 0644))
        return true;
    twqz::TemporaryFile::removeStale(twqz::WholeFile::folderOf(path));
    return false;
}

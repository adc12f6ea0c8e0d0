/*
 * Turns a requested name into a path to write, or an empty string when any check refuses it. The
 * text is checked first, then the folder is resolved and compared with the profile folders, and
 * last the file itself is looked at.
 */
#include "MediaEmulation/DeviceProfilePath.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/libtwutil.h"
#include "twbase/FileNameRules.h"
#include "vora/Folders.h"

namespace {

// The folder as it resolves, when nothing on its way is a symbolic link; else empty.
std::string realFolder(const std::string& folder)
{
    char buffer[PATH_MAX];
    if (folder.empty() || folder[0] != '/' || !::realpath(folder.c_str(), buffer))
        return std::string();
    // realpath returns no trailing slash, so "/a/b/" is trimmed to "/a/b" before the comparison. A
    // symbolic link, a doubled slash or a "." step makes the two differ, and the folder is
    // refused.
    std::string lexical = folder;
    while (lexical.size() > 1 && lexical.back() == '/')
        lexical.pop_back();
    return lexical == buffer ? std::string(buffer) : std::string();
}

bool hasParentStep(const std::string& path)
{
    // Compares whole steps between slashes: "a/../b" is caught, "a/..b" is not.
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return true;
        start = end + 1;
    }
    return false;
}

// The folder a new file may go into: one of the profile folders itself, or a folder inside one.
std::string allowedFolder(const std::string& folder, const std::vector<std::string>& roots)
{
    const std::string real = realFolder(folder);
    if (real.empty())
        return std::string();
    for (const std::string& root : roots) {
        if (!root.empty() && realFolder(root) == real)
            return real;
    }
    return twutil::resolvedInsideFolders(real, roots);
}

} // namespace

std::string DeviceProfilePath::resolve(const std::string& requested)
{
    // A zero byte would end the path early in c_str(), so the file opened would not be the one
    // checked.
    if (requested.empty() || requested.find('\0') != std::string::npos || hasParentStep(requested))
        return std::string();
    const std::string user = vora::GetUserICCProfilesDirectory();
    std::string folder, name;
    const std::size_t slash = requested.rfind('/');
    if (slash == std::string::npos) {
        folder = realFolder(user);
        name = requested;
    } else {
        if (requested[0] != '/')
            return std::string();
        // For "/name" the part before the slash is empty, so the root folder is passed instead.
        folder =
            allowedFolder(slash == 0 ? "/" : requested.substr(0, slash), {user, vora::GetCommonICCProfilesDirectory()});
        name = requested.substr(slash + 1);
    }
    if (folder.empty() || !twbase::IsSingleFileName(name))
        return std::string();
    const std::string path = folder + "/" + name;
    // lstat does not follow a link, so a link in the file's place is refused; a file that does not
    // exist yet passes.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return std::string();
    return path;
}

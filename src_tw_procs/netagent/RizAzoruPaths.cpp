#include "netagent/RizAzoruPaths.h"

#include <limits.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "config/DetailConfig.h"
#include "platform/libtwutil.h"
#include "utils/FileSystem.h"
#include "vora/Folders.h"

namespace fs = std::filesystem;

namespace {

std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The path as written, without "." steps or a trailing slash: equal to its real path only
// when no link lies on the way.
std::string lexical(const std::string& path)
{
    std::string out = fs::path(path).lexically_normal().string();
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

std::vector<std::string> RizAzoruPaths::folders()
{
    std::vector<std::string> out;
    const std::string data = tw::netagent::GetDefaultApplicationDataDirectory(true);
    if (!data.empty()) {
        // On first use nothing has made them yet; the agent would make the same folders at its start.
        tw::netagent::config::DetailConfig::DefaultLogFilePath(true);
        tw::netagent::config::DetailConfig::DefaultAdjustmentDataFileDirectoryPath(true);
        out.push_back(data);
    }
    const std::string icc = vora::GetUserICCProfilesDirectory();
    if (!icc.empty())
        out.push_back(icc);
    return out;
}

bool RizAzoruPaths::folderAllowed(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    // Made first, so that the agent's own folders pass on a fresh machine.
    const std::vector<std::string> roots = folders();
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    if (!twutil::resolvedInsideFolders(path, roots).empty())
        return true;
    const std::string real = realPath(path);
    if (real.empty() || real != lexical(path))
        return false;
    for (const std::string& root : roots)
        if (realPath(root) == real)
            return true;
    return false;
}

bool RizAzoruPaths::fileAllowed(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    const std::vector<std::string> roots = folders();
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        return S_ISREG(info.st_mode) && !twutil::resolvedInsideFolders(path, roots).empty();
    if (errno != ENOENT)
        return false;
    const fs::path name = fs::path(path).lexically_normal();
    const std::string base = name.filename().string();
    if (base.empty() || base == "." || base == "..")
        return false;
    return folderAllowed(name.parent_path().string());
}

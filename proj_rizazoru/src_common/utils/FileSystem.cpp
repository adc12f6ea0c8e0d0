/*
 * Wraps the POSIX calls for folders, modes and file ownership so that a failure comes back as
 * false, and builds the agent's data folder path from the common one.
 */
#include "utils/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include "vora/Folders.h"

namespace tw {
namespace rizazoru {

namespace {

const mode_t kFolderMode = 0755;

bool setMode(const std::string& path, mode_t mode) { return !path.empty() && ::chmod(path.c_str(), mode) == 0; }

} // namespace

bool MakeDirectory(const std::string& path)
{
    // A folder that already exists makes mkdir fail, so the result is false and its mode stays as
    // it was.
    if (path.empty() || ::mkdir(path.c_str(), kFolderMode) != 0)
        return false;
    // The umask may have taken bits away; the folder gets exactly its mode.
    setMode(path, kFolderMode);
    return true;
}

bool SetReadWriteAttributeToFile(const std::string& path) { return setMode(path, 0644); }

bool SetOwnerOnlyAttributeToFile(const std::string& path) { return setMode(path, 0600); }

bool IsFileTrusted(const std::string& path)
{
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return false;
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string GetCommonApplicationDataDirectory() { return vora::GetCommonApplicationDataDirectory(); }

std::string GetDefaultApplicationDataDirectory(bool create)
{
    std::string path = GetCommonApplicationDataDirectory();
    if (path.empty())
        return path;
    for (const char* level : {"/VORA", "/Tintwise RizAzoru"}) {
        path += level;
        // mkdir makes one level only, so the parent comes before its child. The result is ignored
        // because an existing level gives false too.
        if (create)
            MakeDirectory(path);
    }
    return path;
}

} // namespace rizazoru
} // namespace tw

/*
 * Locates the uninstall script relative to the program's folder and decides whether its ownership
 * and place allow it to be run. A path is accepted only when root alone can write the script and
 * each folder above it. The first test that fails ends the check and gives the reason.
 */
#include "UninstallScript.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace {

bool onlyRootWrites(const struct stat& st) { return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

// An empty result means that the path could not be resolved, for instance because it does not
// exist.
std::string canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

} // namespace

std::string UninstallScript::besideProgram(const std::string& programFolder)
{
    const std::string path = programFolder + "/../share/twqz/uninstall";
    const std::string resolved = canonical(path);
    // An unresolved path is passed on as it is, so that trusted can name it in its reason.
    return resolved.empty() ? path : resolved;
}

bool UninstallScript::trusted(const std::string& path, std::string* reason)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = "there is no uninstall script at " + path;
        return false;
    }
    if (!onlyRootWrites(st)) {
        *reason = path + " must belong to root and be writable by root alone";
        return false;
    }
    // The folders checked below must be the very ones the script is reached through: no link, "." or "..".
    if (canonical(path) != path) {
        *reason = path + " must be named by its own absolute path, without links";
        return false;
    }
    // Whoever can change any folder above the script can put another script in its place.
    for (std::string folder = path.substr(0, path.find_last_of('/'));; folder.resize(folder.find_last_of('/'))) {
        // For "/opt/twqz/uninstall" the loop checks "/opt/twqz", "/opt" and then the empty string,
        // which stands for "/" and is the last.
        const std::string shown = folder.empty() ? "/" : folder;
        struct stat dir {};
        if (::lstat(shown.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) || !onlyRootWrites(dir)) {
            *reason = "the folder " + shown + " above " + path + " must belong to root and be writable by root alone";
            return false;
        }
        if (folder.empty())
            return true;
    }
}

#include "UninstallScript.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace {

bool onlyRootWrites(const struct stat& st) { return st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0; }

} // namespace

std::string UninstallScript::besideProgram(const std::string& programFolder)
{
    const std::string path = programFolder + "/../share/twqz/uninstall";
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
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
    const std::string folder = path.substr(0, path.find_last_of('/'));
    struct stat dir {};
    if (::stat(folder.empty() ? "/" : folder.c_str(), &dir) != 0 || !onlyRootWrites(dir)) {
        *reason = "the folder of " + path + " must belong to root and be writable by root alone";
        return false;
    }
    return true;
}

/*
 * Judges a folder by its mode and owner and reports a refusal. CheckSharedFolder hands the
 * caller's stat to IsSafeSharedFolder and builds one message from the reason it gets back; that
 * message is also the key for telling a refusal once per process.
 */
#include "SharedFolderCheck.h"

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <set>

namespace dxlock {

bool IsSafeSharedFolder(const struct stat& st, std::string& why)
{
    // Mode 0755 passes here, whoever owns the folder.
    if (!(st.st_mode & S_IWOTH))
        return true;
    if (!(st.st_mode & S_ISVTX)) {
        why = "is writable by others but lacks the sticky bit";
        return false;
    }
    if (st.st_uid != ::geteuid() && st.st_uid != 0) {
        why = "is writable by others and belongs to user " + std::to_string(st.st_uid) + ", neither this user nor root";
        return false;
    }
    return true;
}

bool CheckSharedFolder(const std::string& path, const struct stat& st)
{
    std::string why;
    if (IsSafeSharedFolder(st, why))
        return true;
    static std::mutex lock;
    static std::set<std::string> told;
    const std::string message = "the shared lock folder " + path + " " + why + "; no lock is taken in it";
    std::lock_guard<std::mutex> hold(lock);
    // insert reports false for a message already in the set, so a repeat is silent but still
    // refused.
    if (told.insert(message).second)
        std::fprintf(stderr, "dxlock: %s\n", message.c_str());
    return false;
}

} // namespace dxlock

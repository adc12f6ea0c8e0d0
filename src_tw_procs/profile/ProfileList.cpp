/*
 * Keeps one list behind a lock and hands out copies, so a rebuild on another thread cannot change
 * what a caller is reading.
 */
#include "profile/ProfileList.h"

#include <mutex>

#include "vora/ColorManagement.h"

namespace {

std::mutex g_lock;
std::vector<ICCProfileInfo> g_profiles;

// The caller must hold g_lock.
void rebuildLocked()
{
    g_profiles.clear();
    const unsigned n = vora::CMMGetProfileCount();
    std::vector<vora::CMMProfilePath> paths(n);
    const unsigned filled = n ? vora::CMMGetProfilePaths(paths.data(), n) : 0;
    // The folders may change between the two calls, so both counts bound the loop.
    for (unsigned i = 0; i < filled && i < n; ++i) {
        ICCProfileInfo info;
        if (info.init(paths[i].path))
            g_profiles.push_back(info);
    }
}

} // namespace

void CreateProfileArrayFromSystem()
{
    std::lock_guard<std::mutex> guard(g_lock);
    rebuildLocked();
}

std::vector<ICCProfileInfo> ProfileList::get(bool refresh)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (refresh || g_profiles.empty())
        rebuildLocked();
    return g_profiles;
}

void ProfileList::clear()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_profiles.clear();
}

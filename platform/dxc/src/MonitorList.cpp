/*
 * Keeps the serial and product pairs of the last monitor search in one shared list behind a mutex.
 * A search replaces the whole list and a release empties it, so an index is good only between
 * those calls.
 */
#include "MonitorList.h"

namespace twqz::dxc {

MonitorList& MonitorList::instance()
{
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads arrive at once.
    static MonitorList list;
    return list;
}

int MonitorList::find(MonitorBackend& backend)
{
    // The back end is asked before the lock is taken, so a slow search does not hold up readers,
    // and if it throws the previous list stays as it was.
    std::vector<std::pair<std::string, std::string>> found = backend.connected();
    std::lock_guard<std::mutex> g(mutex_);
    found_ = std::move(found);
    return static_cast<int>(found_.size());
}

void MonitorList::release()
{
    std::lock_guard<std::mutex> g(mutex_);
    found_.clear();
}

// The number can be out of date as soon as the lock is dropped, so a loop up to it must still
// check what at returns.
int MonitorList::count()
{
    std::lock_guard<std::mutex> g(mutex_);
    return static_cast<int>(found_.size());
}

// Valid indexes run from 0 to the count less one: with two monitors found, -1 and 2 give false and
// leave both strings untouched.
bool MonitorList::at(int index, std::string& serial, std::string& product)
{
    std::lock_guard<std::mutex> g(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= found_.size())
        return false;
    // Copied out under the lock, so the caller's strings stay valid after a later search or
    // release.
    serial = found_[static_cast<std::size_t>(index)].first;
    product = found_[static_cast<std::size_t>(index)].second;
    return true;
}

} // namespace twqz::dxc

/*
 * Counts references to the lock library and records which connection holds which long lock. One
 * mutex guards the count, the flag and the set of held locks; the methods ending in Locked expect
 * their caller to hold it already, because it is not recursive.
 */
#include "session/SessionLocks.h"

#include <vector>

#include "caljob/ConnectionRegistry.h"
#include "dxlock/dxlock.h"

namespace {
const char kApp[] = "TWProcs";
}

SessionLocks& SessionLocks::instance()
{
    static SessionLocks locks;
    return locks;
}

void SessionLocks::ensureInitialised()
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (!initialised_)
        initialised_ = acquireLocked();
}

bool SessionLocks::acquire()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return acquireLocked();
}

void SessionLocks::release()
{
    std::lock_guard<std::mutex> guard(mutex_);
    releaseLocked();
}

bool SessionLocks::acquireLocked()
{
    // A failed DXLInit leaves the count at 0, so the next call tries again.
    if (references_ == 0 && DXLInit() != DXL_OK)
        return false;
    ++references_;
    return true;
}

void SessionLocks::releaseLocked()
{
    // A release without a matching acquire must not take the count below zero.
    if (references_ == 0)
        return;
    if (--references_ == 0)
        DXLRelease();
}

int32_t SessionLocks::longLock(void* mediator, const std::string& serial, const std::string& product)
{
    const int32_t r = DXLLongProcLock(kApp, serial.c_str(), product.c_str());
    if (r == DXL_OK) {
        std::lock_guard<std::mutex> guard(mutex_);
        // The set keeps duplicates: a monitor locked twice has two entries and is unlocked twice
        // at clean-up.
        held_.insert(Held(ConnectionRegistry::idOf(mediator), serial, product));
    }
    return r;
}

int32_t SessionLocks::longUnlock(void* mediator, const std::string& serial, const std::string& product)
{
    const int32_t r = DXLLongProcUnlock(kApp, serial.c_str(), product.c_str());
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = held_.find(Held(ConnectionRegistry::idOf(mediator), serial, product));
    // Erasing by iterator drops one entry; erasing by value would drop its duplicates too.
    if (it != held_.end())
        held_.erase(it);
    return r;
}

void SessionLocks::releaseHeldBy(void* mediator)
{
    std::vector<Held> mine;
    const std::uint64_t id = ConnectionRegistry::idOf(mediator);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        for (auto it = held_.begin(); it != held_.end();) {
            if (std::get<0>(*it) == id) {
                mine.push_back(*it);
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The entries have already left the set, so these library calls can run without the mutex.
    for (const Held& h : mine)
        DXLLongProcUnlock(kApp, std::get<1>(h).c_str(), std::get<2>(h).c_str());
}

void SessionLocks::shutdown()
{
    std::lock_guard<std::mutex> guard(mutex_);
    for (const Held& h : held_)
        DXLLongProcUnlock(kApp, std::get<1>(h).c_str(), std::get<2>(h).c_str());
    held_.clear();
    // Only the connections' reference is returned: with the agent holding another, the count goes
    // from 2 to 1 and the library stays up.
    if (initialised_)
        releaseLocked();
    initialised_ = false;
}

SessionLocks::~SessionLocks() { shutdown(); }

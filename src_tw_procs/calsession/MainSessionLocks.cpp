/*
 * Keeps a table of owners on top of SessionLocks, which does the locking itself. An entry is added
 * only after a successful long lock and must match the caller's connection before unlock goes on;
 * mutex_ guards the table.
 */
#include "calsession/MainSessionLocks.h"

#include "caljob/ConnectionRegistry.h"
#include "session/SessionLocks.h"
#include "vora/ErrorCode.h"

MainSessionLocks& MainSessionLocks::instance()
{
    static MainSessionLocks locks;
    return locks;
}

int32_t MainSessionLocks::lock(void* mediator, const std::string& serial, const std::string& product)
{
    SessionLocks::instance().ensureInitialised();
    // Through the session's record too, so a connection that ends gives it back.
    const int32_t r = SessionLocks::instance().longLock(mediator, serial, product);
    if (r == 0) {
        std::lock_guard<std::mutex> guard(mutex_);
        owners_[{serial, product}] = ConnectionRegistry::idOf(mediator);
    }
    return r;
}

int32_t MainSessionLocks::unlock(void* mediator, const std::string& serial, const std::string& product)
{
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = owners_.find({serial, product});
    if (it == owners_.end() || it->second != ConnectionRegistry::idOf(mediator))
        return static_cast<int32_t>(vora::kErrorGeneral);
    // The entry goes before the library is asked, so a second unlock is refused whatever the first
    // one returned.
    owners_.erase(it);
    return SessionLocks::instance().longUnlock(mediator, serial, product);
}

void MainSessionLocks::releaseHeldBy(void* mediator)
{
    {
        // The inner scope drops mutex_ before SessionLocks is called; erase returns the next
        // entry, which keeps the walk valid.
        std::lock_guard<std::mutex> guard(mutex_);
        const std::uint64_t id = ConnectionRegistry::idOf(mediator);
        for (auto it = owners_.begin(); it != owners_.end();)
            it = it->second == id ? owners_.erase(it) : std::next(it);
    }
    SessionLocks::instance().releaseHeldBy(mediator);
}

/*
 * Keeps two maps by mediator address under g_lock: weak references to the state that handles
 * share, and the numbers that identify live connections. handleFor finds or creates the state,
 * while connectionEnded drops both entries before it marks the state ended. A later connection at
 * the same address therefore gets a new state and a new number.
 */
#include "caljob/ConnectionRegistry.h"

#include <map>
#include <mutex>

#include "caljob/ConnectionHandleState.h"

namespace {

std::mutex g_lock;
std::map<void*, std::weak_ptr<ConnectionHandle::State>>& states()
{
    static std::map<void*, std::weak_ptr<ConnectionHandle::State>> map;
    return map;
}

// Live connections by mediator; an entry goes when its connection ends.
std::map<void*, std::uint64_t>& ids()
{
    static std::map<void*, std::uint64_t> map;
    return map;
}

std::uint64_t idLocked(void* mediator)
{
    static std::uint64_t last = 0;
    if (!mediator)
        return 0;
    // An unknown mediator is inserted with 0, which marks it as not yet numbered; numbers start at
    // 1.
    std::uint64_t& id = ids()[mediator];
    if (id == 0)
        id = ++last;
    return id;
}

} // namespace

ConnectionHandle ConnectionRegistry::handleFor(void* mediator)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto& map = states();
    for (auto it = map.begin(); it != map.end();)
        it = it->second.expired() ? map.erase(it) : std::next(it);
    std::shared_ptr<ConnectionHandle::State> state = map[mediator].lock();
    if (!state) {
        state = std::make_shared<ConnectionHandle::State>();
        state->mediator = mediator;
        state->id = idLocked(mediator);
        map[mediator] = state;
    }
    return ConnectionHandle(state);
}

void ConnectionRegistry::connectionEnded(void* mediator)
{
    std::shared_ptr<ConnectionHandle::State> state;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        ids().erase(mediator);
        auto it = states().find(mediator);
        if (it == states().end())
            return;
        state = it->second.lock();
        states().erase(it);
    }
    if (!state)
        return;
    // g_lock is released by now, so waiting here for a send in progress does not hold up other
    // lookups.
    std::lock_guard<std::mutex> guard(state->lock);
    state->ended = true;
}

std::uint64_t ConnectionRegistry::idOf(void* mediator)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return idLocked(mediator);
}

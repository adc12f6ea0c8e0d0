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
        map[mediator] = state;
    }
    return ConnectionHandle(state);
}

void ConnectionRegistry::connectionEnded(void* mediator)
{
    std::shared_ptr<ConnectionHandle::State> state;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        auto it = states().find(mediator);
        if (it == states().end())
            return;
        state = it->second.lock();
        states().erase(it);
    }
    if (!state)
        return;
    std::lock_guard<std::mutex> guard(state->lock);
    state->ended = true;
}

#include "ConnectionRegistry.h"

#include <map>
#include <mutex>

#include "ovframe/OVFrame.h"

struct ConnectionHandle::State {
    std::mutex lock; // held across a send and while the connection is marked ended
    void* mediator = nullptr;
    bool ended = false;
};

namespace {

std::mutex g_lock;
std::map<void*, std::weak_ptr<ConnectionHandle::State>>& states()
{
    static std::map<void*, std::weak_ptr<ConnectionHandle::State>> map;
    return map;
}

} // namespace

bool ConnectionHandle::sendBytesAsync(const char* name, const unsigned char* bytes, unsigned length) const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> guard(state_->lock);
    if (state_->ended)
        return false;
    return OVFrameFlexMediatorSendBytesAsync(state_->mediator, name, bytes, length) != 0;
}

bool ConnectionHandle::ended() const
{
    if (!state_)
        return true;
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->ended;
}

void* ConnectionHandle::mediator() const
{
    if (!state_)
        return nullptr;
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->ended ? nullptr : state_->mediator;
}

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

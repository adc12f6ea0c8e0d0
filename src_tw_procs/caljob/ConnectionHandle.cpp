/*
 * Every send or query goes through the shared state: a handle without one answers like an ended
 * connection, and the ended flag is read under the state's lock before the mediator is used.
 */
#include "caljob/ConnectionHandle.h"

#include "caljob/ConnectionHandleState.h"
#include "caljob/ConnectionRegistry.h"
#include "ovframe/OVFrame.h"

bool ConnectionHandle::sendBytesAsync(const char* name, const unsigned char* bytes, unsigned length) const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> guard(state_->lock);
    if (state_->ended)
        return false;
    return OVFrameFlexMediatorSendBytesAsync(state_->mediator, name, bytes, length) != 0;
}

bool ConnectionHandle::sendBytes(const char* name, const unsigned char* bytes, unsigned length) const
{
    void* mediator = nullptr;
    {
        if (!state_)
            return false;
        std::lock_guard<std::mutex> guard(state_->lock);
        if (state_->ended)
            return false;
        mediator = state_->mediator;
    }
    // Only an exact 1 counts as answered, while the asynchronous send accepts any non-zero result.
    return OVFrameFlexMediatorSendBytes(mediator, name, bytes, length) == 1;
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

// Ignores the ended flag, since abandonedBy must still match a run to its connection after that
// has ended.
std::uint64_t ConnectionHandle::id() const { return state_ ? state_->id : 0; }

bool ConnectionHandle::belongsTo(void* mediator) const
{
    // Compares identities, not pointers; a null mediator fails before the registry is asked.
    return state_ && mediator && state_->id == ConnectionRegistry::idOf(mediator);
}

/*
 * Pairs answers that come in on the receive thread with the threads waiting for them, through a
 * map from thread id to a shared synchronizer. A sender registers before its frame goes out and
 * sleeps on the signal until an answer or the end of the connection sets it. The methods take the
 * same named lock, so these events cannot interleave.
 */
#include "vora/Exception.h"
#include "vora/FlexConnectionImplSocket.h"
#include "vora/Mutex.h"

namespace vora {

const char* const FlexConnectionImplSocket::CommandSynchronizerManager::kLockName = "vora::CommandSynchronizerManager";

bool FlexConnectionImplSocket::CommandSynchronizerManager::registerCommandSynchronizer(
    unsigned long threadId, std::shared_ptr<CommandSynchronizer> synchronizer)
{
    Mutex hold(kLockName);
    if (ended_)
        throw invalid_connection("the connection has ended");
    // An id that is already present keeps its entry and yields false, so two requests cannot share
    // one waiter.
    return synchronizers_.emplace(threadId, std::move(synchronizer)).second;
}

std::shared_ptr<FlexConnectionImplSocket::CommandSynchronizer>
FlexConnectionImplSocket::CommandSynchronizerManager::getCommandSynchronizer(unsigned long threadId)
{
    Mutex hold(kLockName);
    auto it = synchronizers_.find(threadId);
    if (it == synchronizers_.end())
        throw no_data("");
    return it->second;
}

std::shared_ptr<FlexConnectionImplSocket::CommandSynchronizer>
FlexConnectionImplSocket::CommandSynchronizerManager::unregisterCommandSynchronizer(unsigned long threadId)
{
    Mutex hold(kLockName);
    auto it = synchronizers_.find(threadId);
    if (it == synchronizers_.end())
        throw no_data("");
    std::shared_ptr<CommandSynchronizer> entry = it->second;
    synchronizers_.erase(it);
    return entry;
}

void FlexConnectionImplSocket::CommandSynchronizerManager::answer(unsigned long threadId, const std::string& text)
{
    Mutex hold(kLockName);
    auto it = synchronizers_.find(threadId);
    if (it == synchronizers_.end())
        throw no_data("");
    // The text is in place before the waiter can wake.
    it->second->answer = text;
    it->second->answered = true;
    it->second->signal.setState(true);
}

void FlexConnectionImplSocket::CommandSynchronizerManager::releaseAll()
{
    Mutex hold(kLockName);
    // Set under the lock: a registration either comes first and is released by the loop below, or
    // comes later and throws. Otherwise a sender could wait for ever.
    ended_ = true;
    for (auto& entry : synchronizers_) {
        // An answer that has already arrived stands, even if its waiter has not woken yet.
        if (!entry.second->answered)
            entry.second->failed = true;
        entry.second->signal.setState(true);
    }
    synchronizers_.clear();
}

} // namespace vora

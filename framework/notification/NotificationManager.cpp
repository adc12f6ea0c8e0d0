#include "vora/NotificationManager.h"

#include "vora/FlexMediator.h"
#include "vora/ScopedCriticalSection.h"

namespace vora {

void NotificationManager::registerMediator(FlexMediator* mediator)
{
    if (!mediator)
        return;
    ScopedCriticalSection hold(lock_);
    mediators_.insert(mediator);
}

void NotificationManager::unregisterMediator(FlexMediator* mediator)
{
    ScopedCriticalSection hold(lock_);
    mediators_.erase(mediator);
}

bool NotificationManager::isRegistered(FlexMediator* mediator)
{
    ScopedCriticalSection hold(lock_);
    return mediators_.count(mediator) != 0;
}

void NotificationManager::dispatchMessageAsync(const std::string& name, const std::vector<std::string>& arguments)
{
    ScopedCriticalSection hold(lock_);
    for (FlexMediator* mediator : mediators_) {
        try {
            mediator->sendAsync(name, arguments);
        } catch (const std::exception&) {
            // The sends report nothing; the next subscriber still gets its copy.
        }
    }
}

void NotificationManager::lockMediators()
{
    std::vector<FlexMediator*> subscribed;
    {
        // Pinned under the set's lock: a mediator in the set is alive, and a
        // pinned one stays alive until unlockMediators, even if it leaves the set.
        ScopedCriticalSection hold(lock_);
        subscribed.assign(mediators_.begin(), mediators_.end());
        for (FlexMediator* mediator : subscribed)
            mediator->pin();
    }
    // Without the set's lock: a command thread holds its proc lock and may want ours.
    for (FlexMediator* mediator : subscribed)
        mediator->lockProc();
    held_ = subscribed;
}

void NotificationManager::unlockMediators()
{
    std::vector<FlexMediator*> held;
    held.swap(held_);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        (*it)->unlockProc();
        (*it)->unpin();
    }
}

} // namespace vora

// The set of subscribed connections that one event is sent to, and that can be
// held back from running commands while devices are re-detected.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "vora/CriticalSection.h"

namespace vora {

class FlexMediator;

class NotificationManager {
public:
    // Adding one that is there, or removing one that is not, changes nothing.
    virtual void registerMediator(FlexMediator* mediator);
    virtual void unregisterMediator(FlexMediator* mediator);

    bool isRegistered(FlexMediator* mediator);
    // Strings-form event to every subscriber; one failed send keeps no other from its copy.
    void dispatchMessageAsync(const std::string& name, const std::vector<std::string>& arguments);
    // Takes the proc lock of every mediator subscribed now, without holding the
    // set's lock while it waits, and keeps them until unlockMediators. Called in
    // pairs by one thread.
    void lockMediators();
    // Releases exactly the locks lockMediators took, also of mediators that
    // left the set meanwhile (they are kept alive until then).
    void unlockMediators();

protected:
    NotificationManager() = default;
    // Never deleted through a base pointer.
    ~NotificationManager() = default;

    CriticalSection lock_;
    std::set<FlexMediator*> mediators_;

private:
    std::vector<FlexMediator*> held_;
};

} // namespace vora

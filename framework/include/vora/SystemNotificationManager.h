// Session and clock events for the connections that subscribed to system events.
#pragma once
#include "vora/NotificationManager.h"
#include "vora/Uncopyable.h"

namespace vora {

class SystemNotificationManager : Uncopyable, public NotificationManager {
public:
    static SystemNotificationManager& Inst();

    // Each sends one event without arguments: "HotKey", "SessionActivate",
    // "SessionDeactivate", "SessionLock", "SessionUnlock", "SystemTimeChange".
    void notifyHotKey();
    void notifySessionActivate();
    void notifySessionDeactivate();
    void notifySessionLock();
    void notifySessionUnlock();
    void notifySystemTimeChange();

    static SystemNotificationManager inst;

private:
    SystemNotificationManager() = default;
};

} // namespace vora

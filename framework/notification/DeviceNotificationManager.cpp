#include "vora/DeviceNotificationManager.h"

#include "vora/FlexMediator.h"
#include "vora/ScopedCriticalSection.h"

namespace vora {

DeviceNotificationManager& DeviceNotificationManager::Inst() {
    static DeviceNotificationManager instance;
    return instance;
}

void DeviceNotificationManager::registerMediator(FlexMediator* mediator) {
    if (!mediator)
        return;
    {
        ScopedCriticalSection hold(deviceLock_);
        NotificationManager::registerMediator(mediator);
        sendCurrentDevices(mediator);
    }
    mediator->sendAsync("FlexRegisterDeviceNotificationComplete", std::vector<std::string>());
}

void DeviceNotificationManager::sendCurrentDevices(FlexMediator*) {
    // The monitor and sensor lists join here with their managers.
}

} // namespace vora

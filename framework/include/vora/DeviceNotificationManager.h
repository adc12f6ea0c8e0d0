// Monitor and colour-sensor events for the connections that subscribed to device events.
#pragma once
#include "vora/CriticalSection.h"
#include "vora/NotificationManager.h"
#include "vora/Uncopyable.h"

namespace vora {

class DeviceNotificationManager : Uncopyable, public NotificationManager {
public:
    static DeviceNotificationManager& Inst();

    // Subscribes the mediator, tells it the current devices and then sends
    // "FlexRegisterDeviceNotificationComplete".
    void registerMediator(FlexMediator* mediator) override;

protected:
    // Serialises subscriptions with device re-detection.
    CriticalSection deviceLock_;

private:
    DeviceNotificationManager() = default;
    // The current monitors and sensors, to the new subscriber alone.
    void sendCurrentDevices(FlexMediator* mediator);
};

} // namespace vora

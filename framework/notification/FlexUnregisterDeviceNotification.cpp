/*
 * Removes the calling connection from the device-event subscribers; doing so when not subscribed
 * changes nothing.
 */
#include "FlexUnregisterDeviceNotification.h"

#include "vora/DeviceNotificationManager.h"

namespace vora_proc {

void FlexUnregisterDeviceNotification::operator()(vora::FlexMediator* mediator, const std::vector<std::string>&)
{
    vora::DeviceNotificationManager::Inst().unregisterMediator(mediator);
}

} // namespace vora_proc

/*
 * Subscribes the calling connection to device events; arguments are ignored, and the manager sends
 * the confirmation itself.
 */
#include "FlexRegisterDeviceNotification.h"

#include "vora/DeviceNotificationManager.h"

namespace vora_proc {

void FlexRegisterDeviceNotification::operator()(vora::FlexMediator* mediator, const std::vector<std::string>&)
{
    vora::DeviceNotificationManager::Inst().registerMediator(mediator);
}

} // namespace vora_proc

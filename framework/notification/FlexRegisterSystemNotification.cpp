/*
 * Subscribes the calling connection to system events, ignoring any arguments and sending no reply.
 */
#include "FlexRegisterSystemNotification.h"

#include "vora/SystemNotificationManager.h"

namespace vora_proc {

void FlexRegisterSystemNotification::operator()(vora::FlexMediator* mediator, const std::vector<std::string>&)
{
    vora::SystemNotificationManager::Inst().registerMediator(mediator);
}

} // namespace vora_proc

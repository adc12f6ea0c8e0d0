/*
 * Removes the calling connection from the system-event subscribers; doing so when not subscribed
 * changes nothing.
 */
#include "FlexUnregisterSystemNotification.h"

#include "vora/SystemNotificationManager.h"

namespace vora_proc {

void FlexUnregisterSystemNotification::operator()(vora::FlexMediator* mediator, const std::vector<std::string>&)
{
    vora::SystemNotificationManager::Inst().unregisterMediator(mediator);
}

} // namespace vora_proc

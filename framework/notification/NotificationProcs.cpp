// Registration of the notification subscription commands.
#include "FlexRegisterDeviceNotification.h"
#include "FlexRegisterSystemNotification.h"
#include "FlexUnregisterDeviceNotification.h"
#include "FlexUnregisterSystemNotification.h"
#include "vora/FlexProcRegistration.h"

namespace vora_proc {

// The strings are the command names clients send as the first item of a message, so they belong to
// the protocol: a class can be renamed freely, but changing its string here breaks existing
// clients.
void AddNotificationProcs(ProcTable* table)
{
    AddProc<FlexRegisterDeviceNotification>(table, "FlexRegisterDeviceNotification");
    AddProc<FlexUnregisterDeviceNotification>(table, "FlexUnregisterDeviceNotification");
    AddProc<FlexRegisterSystemNotification>(table, "FlexRegisterSystemNotification");
    AddProc<FlexUnregisterSystemNotification>(table, "FlexUnregisterSystemNotification");
}

} // namespace vora_proc

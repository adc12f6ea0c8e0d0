/*
 * Answers with a fixed int 0 followed by a bool for the support itself. A reader must take the int
 * first to reach the bool.
 */
#include "utility/FlexTWDIGetDeviceNotificationSupport.h"

#include "ovframe/DNHelper.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWDIGetDeviceNotificationSupport::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeInt(0);
    reply.writeBool(DNHelperSupportsDeviceNotification() != 0);
    SendUtilityReply(mediator, "ReturnFlexTWDIGetDeviceNotificationSupport", reply);
    return false;
}

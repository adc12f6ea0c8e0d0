/*
 * Hands the front end's status number to the platform and sends the outcome back as one boolean.
 */
#include "session/FlexTWNotifyAppStatus.h"

#include "ovframe/OVFrame.h"
#include "platform/TWUtilsMac.h"
#include "vora/FlexByteArray.h"

bool FlexTWNotifyAppStatus::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    // The signed value is reinterpreted, not range-checked: -1 reaches the platform as 4294967295.
    const unsigned int status = static_cast<unsigned int>(args.readInt());
    vora::FlexByteArray reply;
    // A truncated request notifies nothing and answers false, as a refused status does.
    reply.writeBool(!args.shortRead() && TW_NotifyAppStatus(status));
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWNotifyAppStatus", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}

/*
 * Ends other core copies through the platform layer and answers 1 or 0 in a single byte, not an
 * int.
 */
#include "utility/FlexTWTerminateExistedCore.h"

#include "platform/TWUtilsMac.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWTerminateExistedCore::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeByte(TW_TerminateExistedCore() ? 1 : 0);
    SendUtilityReply(mediator, "ReturnFlexTWTerminateExistedCore", reply);
    return false;
}

/*
 * Passes the result of TerminateTW5Agent back as a single byte, 1 or 0, and ignores the request's
 * bytes.
 */
#include "utility/FlexTWTerminateTW5Agent.h"

#include "platform/TWUtilsMac.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWTerminateTW5Agent::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeByte(TerminateTW5Agent() ? 1 : 0);
    SendUtilityReply(mediator, "ReturnFlexTWTerminateTW5Agent", reply);
    return false;
}

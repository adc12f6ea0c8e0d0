#include "FlexTWTerminateTW5Agent.h"

#include "TWUtilityFunctions.h"
#include "TWUtilsMac.h"

bool FlexTWTerminateTW5Agent::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeByte(TerminateTW5Agent() ? 1 : 0);
    SendUtilityReply(mediator, "ReturnFlexTWTerminateTW5Agent", reply);
    return false;
}

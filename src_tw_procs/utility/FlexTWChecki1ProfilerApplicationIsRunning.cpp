/*
 * Answers whether the profiling application runs, as an int of 1 or 0. The request's bytes are
 * ignored, so even an empty request gets a reply.
 */
#include "utility/FlexTWChecki1ProfilerApplicationIsRunning.h"

#include "platform/TWUtilsMac.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWChecki1ProfilerApplicationIsRunning::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeInt(Checki1ProfilerApplicationIsRunning() ? 1 : 0);
    SendUtilityReply(mediator, "ReturnFlexTWChecki1ProfilerApplicationIsRunning", reply);
    return false;
}

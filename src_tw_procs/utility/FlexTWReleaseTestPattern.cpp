/*
 * Releases the test pattern and answers 1 or 0 as TW_ReleaseTestPattern reports. The request names
 * no screen or window.
 */
#include "utility/FlexTWReleaseTestPattern.h"

#include "patch/TWPatchWindows.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWReleaseTestPattern::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeInt(TW_ReleaseTestPattern() ? 1 : 0);
    SendUtilityReply(mediator, "ReturnFlexTWReleaseTestPattern", reply);
    return false;
}

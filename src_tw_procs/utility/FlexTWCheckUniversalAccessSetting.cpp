#include "utility/FlexTWCheckUniversalAccessSetting.h"

#include "utility/TWUtilityFunctions.h"
#include "vora/OSUtilities.h"

bool FlexTWCheckUniversalAccessSetting::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)data;
    (void)len;
    vora::FlexByteArray reply;
    reply.writeInt(vora::GetUniversalAccessSetting());
    // The reply name is spelled so by the front end.
    SendUtilityReply(mediator, "ReturnFlexTWCheckUniversalAccressSetting", reply);
    return false;
}

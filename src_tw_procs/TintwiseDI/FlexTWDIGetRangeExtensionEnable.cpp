#include "TintwiseDI/FlexTWDIGetRangeExtensionEnable.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetRangeExtensionEnable::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetRangeExtensionEnable", data, len);
    // The answer is the bool alone: a request that came up short has no failure to answer with.
    if (request.shortRead())
        return false;
    request.reply().writeBool(TintwiseDIUtil::GetRangeExtensionEnable(request.serial(), request.product()));
    request.send(mediator);
    return false;
}

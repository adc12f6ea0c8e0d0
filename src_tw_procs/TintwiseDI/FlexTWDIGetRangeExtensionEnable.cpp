#include "TintwiseDI/FlexTWDIGetRangeExtensionEnable.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetRangeExtensionEnable::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetRangeExtensionEnable", data, len);
    // The answer is the bool alone: a request that came up short acts on nothing and answers false.
    request.reply().writeBool(!request.shortRead() &&
                              TintwiseDIUtil::GetRangeExtensionEnable(request.serial(), request.product()));
    request.send(mediator);
    return false;
}

/*
 * Replies with the white points the monitor offers. A failing code is followed by a count of 0,
 * even if some entries were gathered before the failure.
 */
#include "TintwiseDI/FlexTWDIGetWhitePointIndexList.h"

#include <vector>

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetWhitePointIndexList::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetWhitePointIndexList", data, len);
    std::vector<DxCtrlColorTemperatureIndex> list;
    request.replyList(
        request.run([&] { return TintwiseDIUtil::GetWhitePointIndexList(request.serial(), request.product(), list); }),
        list);
    request.send(mediator);
    return false;
}

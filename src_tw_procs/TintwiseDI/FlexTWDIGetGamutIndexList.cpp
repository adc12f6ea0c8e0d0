/*
 * Replies with the gamuts the monitor offers; run() fills the list while replyList's arguments are
 * evaluated, and replyList holds a reference to it, not an early copy.
 */
#include "TintwiseDI/FlexTWDIGetGamutIndexList.h"

#include <vector>

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetGamutIndexList::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetGamutIndexList", data, len);
    std::vector<DxCtrlGamutIndex> list;
    request.replyList(
        request.run([&] { return TintwiseDIUtil::GetGamutIndexList(request.serial(), request.product(), list); }),
        list);
    request.send(mediator);
    return false;
}

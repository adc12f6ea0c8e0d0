/*
 * Replies with the code, the count and the gammas. replyList takes the list by reference, so it
 * sees what run() gathered whichever argument is evaluated first.
 */
#include "TintwiseDI/FlexTWDIGetGammaIndexList.h"

#include <vector>

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetGammaIndexList::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetGammaIndexList", data, len);
    std::vector<DxCtrlGammaIndex> list;
    request.replyList(
        request.run([&] { return TintwiseDIUtil::GetGammaIndexList(request.serial(), request.product(), list); }),
        list);
    request.send(mediator);
    return false;
}

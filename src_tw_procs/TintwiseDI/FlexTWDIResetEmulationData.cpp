/*
 * Runs ResetEmulationData for the monitor the request names, adds the code that run gives back to
 * the reply, and sends the reply.
 */
#include "TintwiseDI/FlexTWDIResetEmulationData.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIResetEmulationData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIResetEmulationData", data, len);
    request.reply().writeInt(
        request.run([&] { return TintwiseDIUtil::ResetEmulationData(request.serial(), request.product()); }));
    request.send(mediator);
    return false;
}

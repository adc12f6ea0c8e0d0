/*
 * Reads one integer, the index, before the work starts and passes it unchanged to
 * SaveEmulationData inside run; the resulting code goes into the reply.
 */
#include "TintwiseDI/FlexTWDISaveEmulationData.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISaveEmulationData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISaveEmulationData", data, len);
    const int32_t index = request.args().readInt();
    request.reply().writeInt(
        request.run([&] { return TintwiseDIUtil::SaveEmulationData(request.serial(), request.product(), index); }));
    request.send(mediator);
    return false;
}

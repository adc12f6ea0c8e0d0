/*
 * Replies with the code and the selected emulation slot; the index is written on failure too, as
 * -1 if the lookup never ran.
 */
#include "TintwiseDI/FlexTWDIGetEmulationIndex.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetEmulationIndex::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetEmulationIndex", data, len);
    int index = -1;
    request.reply().writeInt(
        request.run([&] { return TintwiseDIUtil::GetEmulationIndex(request.serial(), request.product(), &index); }));
    request.reply().writeInt(index);
    request.send(mediator);
    return false;
}

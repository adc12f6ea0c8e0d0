/*
 * Reads one signed integer and passes it unchanged to SetEmulationIndex inside run; the code that
 * comes back is written to the reply and sent.
 */
#include "TintwiseDI/FlexTWDISetEmulationIndex.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetEmulationIndex::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetEmulationIndex", data, len);
    const int32_t index = request.args().readInt();
    request.reply().writeInt(
        request.run([&] { return TintwiseDIUtil::SetEmulationIndex(request.serial(), request.product(), index); }));
    request.send(mediator);
    return false;
}

/*
 * Reads the mode index and then the save flag, in that order because both come off one argument
 * stream, and passes them to SetColorModeIndex, whose code goes into the reply.
 */
#include "TintwiseDI/FlexTWDISetColorModeIndex.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetColorModeIndex::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetColorModeIndex", data, len);
    const int32_t index = request.args().readInt();
    const bool saveFirst = request.args().readBool();
    request.reply().writeInt(request.run([&] {
        return TintwiseDIUtil::SetColorModeIndex(request.serial(), request.product(), static_cast<unsigned>(index),
                                                 saveFirst);
    }));
    request.send(mediator);
    return false;
}

/*
 * Reads one boolean and passes it to SetParameterGamutClipping inside run. The resulting code goes
 * into the reply, which does not repeat the new state.
 */
#include "TintwiseDI/FlexTWDISetGamutClipping.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetGamutClipping::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetGamutClipping", data, len);
    const bool clipping = request.args().readBool();
    request.reply().writeInt(request.run(
        [&] { return TintwiseDIUtil::SetParameterGamutClipping(request.serial(), request.product(), clipping); }));
    request.send(mediator);
    return false;
}

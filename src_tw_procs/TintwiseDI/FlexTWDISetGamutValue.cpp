/*
 * Reads one signed index and passes it unchanged to SetParameterGamut inside run, then writes the
 * code that comes back to the reply and sends it.
 */
#include "TintwiseDI/FlexTWDISetGamutValue.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetGamutValue::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetGamutValue", data, len);
    const int32_t index = request.args().readInt();
    request.reply().writeInt(
        request.run([&] { return TintwiseDIUtil::SetParameterGamut(request.serial(), request.product(), index); }));
    request.send(mediator);
    return false;
}

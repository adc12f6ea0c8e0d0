/*
 * Reads one signed index and passes it unchanged to SetParameterWhitePoint inside run; the code
 * that comes back is the answer written to the reply and sent.
 */
#include "TintwiseDI/FlexTWDISetWhitePointValue.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetWhitePointValue::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetWhitePointValue", data, len);
    const int32_t index = request.args().readInt();
    request.reply().writeInt(request.run(
        [&] { return TintwiseDIUtil::SetParameterWhitePoint(request.serial(), request.product(), index); }));
    request.send(mediator);
    return false;
}

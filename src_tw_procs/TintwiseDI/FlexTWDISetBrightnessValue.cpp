/*
 * Reads one integer and passes it to SetParameterBrightness inside run, with the resulting code as
 * the answer.
 */
#include "TintwiseDI/FlexTWDISetBrightnessValue.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetBrightnessValue::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetBrightnessValue", data, len);
    const int32_t value = request.args().readInt();
    request.reply().writeInt(request.run([&] {
        // The argument arrives signed; with a 32-bit unsigned, -1 becomes 4294967295.
        return TintwiseDIUtil::SetParameterBrightness(request.serial(), request.product(),
                                                      static_cast<unsigned>(value));
    }));
    request.send(mediator);
    return false;
}

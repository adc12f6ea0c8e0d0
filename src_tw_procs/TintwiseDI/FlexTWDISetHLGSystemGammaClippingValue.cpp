/*
 * Makes two monitor writes in a fixed order and answers with one code for both, so the reply alone
 * does not say which write failed.
 */
#include "TintwiseDI/FlexTWDISetHLGSystemGammaClippingValue.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetHLGSystemGammaClippingValue::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetHLGSystemGammaClippingValue", data, len);
    const bool clipping = request.args().readBool();
    request.reply().writeInt(request.run([&] {
        // The clipping goes in only once the HLG system gamma is on.
        const int32_t code = TintwiseDIUtil::SetParameterHLGSystemGammaEnable(request.serial(), request.product(), 1);
        // A non-zero enable code is returned as it is and skips the second write; after a 0 the
        // clipping's own code is the answer.
        return code != 0 ? code
                         : TintwiseDIUtil::SetParameterHLGSystemGammaClippingValue(request.serial(), request.product(),
                                                                                   clipping);
    }));
    request.send(mediator);
    return false;
}

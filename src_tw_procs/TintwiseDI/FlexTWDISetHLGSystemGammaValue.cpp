/*
 * Makes two dependent monitor writes inside one run and folds their codes into a single answer.
 */
#include "TintwiseDI/FlexTWDISetHLGSystemGammaValue.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDISetHLGSystemGammaValue::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetHLGSystemGammaValue", data, len);
    const int32_t value = request.args().readInt();
    request.reply().writeInt(request.run([&] {
        // The value goes in only once the HLG system gamma is on.
        const int32_t code = TintwiseDIUtil::SetParameterHLGSystemGammaEnable(request.serial(), request.product(), 1);
        // If the enable fails, its code is the answer and the value is never sent; otherwise the
        // answer is the value write's code.
        return code != 0 ? code
                         : TintwiseDIUtil::SetParameterHLGSystemGammaValue(request.serial(), request.product(), value);
    }));
    request.send(mediator);
    return false;
}

/*
 * Makes up to two monitor writes under one result code: the gamma first, then the HLG system gamma
 * switch.
 */
#include "TintwiseDI/FlexTWDISetGammaValue.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

namespace {
// The HLG gamma keeps the HLG system gamma as it is.
constexpr int32_t kHLGGammaIndex = 0x111;
} // namespace

bool FlexTWDISetGammaValue::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetGammaValue", data, len);
    const int32_t index = request.args().readInt();
    request.reply().writeInt(request.run([&] {
        const int32_t code = TintwiseDIUtil::SetParameterGamma(request.serial(), request.product(), index);
        // Index 273 (0x111) ends here whatever the code; another index goes on only after a 0, so
        // a failed gamma write leaves the switch alone.
        if (index == kHLGGammaIndex || code != 0)
            return code;
        return TintwiseDIUtil::SetParameterHLGSystemGammaEnable(request.serial(), request.product(), 0);
    }));
    request.send(mediator);
    return false;
}

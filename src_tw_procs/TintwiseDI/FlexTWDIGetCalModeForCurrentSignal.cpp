/*
 * Asks which preset mode fits the current signal and replies with the code and the preset's
 * number, which stays -1 when the arguments came up short.
 */
#include "TintwiseDI/FlexTWDIGetCalModeForCurrentSignal.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetCalModeForCurrentSignal::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetCalModeForCurrentSignal", data, len);
    DxCtrlPresetMode preset{-1};
    request.reply().writeInt(request.run(
        [&] { return TintwiseDIUtil::GetPresetModeForCurrentSignal(request.serial(), request.product(), &preset); }));
    request.reply().writeInt(preset.number);
    request.send(mediator);
    return false;
}

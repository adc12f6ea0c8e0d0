/*
 * Hands the request's serial and product to ResetStandardModeResult inside run, then writes the
 * resulting code to the reply before send gets the mediator.
 */
#include "TintwiseDI/FlexTWDIResetStandardModeResult.h"

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIResetStandardModeResult::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIResetStandardModeResult", data, len);
    request.reply().writeInt(
        request.run([&] { return TintwiseDIUtil::ResetStandardModeResult(request.serial(), request.product()); }));
    request.send(mediator);
    return false;
}

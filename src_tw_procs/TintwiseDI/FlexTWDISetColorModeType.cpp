/*
 * Sets the mode type from a string, then fetches the mode's setting so that the reply can carry it
 * after the result code.
 */
#include "TintwiseDI/FlexTWDISetColorModeType.h"

#include <string>

#include "TintwiseDI/ColorModeSetting.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "twbase/dxerror_exception.h"

bool FlexTWDISetColorModeType::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetColorModeType", data, len);
    const std::string type = request.args().readString();
    ColorModeSetting setting;
    request.reply().writeInt(request.run([&] {
        dxCheck(TintwiseDIUtil::SetColorModeType(request.serial(), request.product(), type));
        dxCheck(TintwiseDIUtil::GetColorModeSetting(request.serial(), request.product(), &setting));
        return 0;
    }));
    // Written whatever code run returned, so the setting follows the code after a failure too.
    setting.writeToBytes(&request.reply(), request.s(), request.p());
    request.send(mediator);
    return false;
}

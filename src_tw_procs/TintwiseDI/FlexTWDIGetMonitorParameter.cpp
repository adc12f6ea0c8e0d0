/*
 * Replies with the code and the monitor's adjustable state. The state follows even a failing code,
 * and is as default-constructed if the query never ran.
 */
#include "TintwiseDI/FlexTWDIGetMonitorParameter.h"

#include "MonitorParameter.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetMonitorParameter::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetMonitorParameter", data, len);
    MonitorParameter parameter;
    request.reply().writeInt(request.run(
        [&] { return TintwiseDIUtil::GetMonitorParameter(request.serial(), request.product(), &parameter); }));
    parameter.writeToBytes(&request.reply());
    request.send(mediator);
    return false;
}

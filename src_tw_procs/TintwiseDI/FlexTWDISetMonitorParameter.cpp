/*
 * Parses a MonitorParameter from the arguments, then writes it to the monitor if the parse
 * succeeded.
 */
#include "TintwiseDI/FlexTWDISetMonitorParameter.h"

#include "MonitorParameter.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "vora/ErrorCode.h"

bool FlexTWDISetMonitorParameter::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetMonitorParameter", data, len);
    MonitorParameter parameter;
    // Parsed outside run but judged inside it, so a failed parse becomes an ordinary result code
    // and the monitor write is skipped.
    const bool whole = parameter.initWithBytes(request.args());
    request.reply().writeInt(request.run([&] {
        if (!whole)
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        return TintwiseDIUtil::SetMonitorParameter(request.serial(), request.product(), parameter);
    }));
    request.send(mediator);
    return false;
}

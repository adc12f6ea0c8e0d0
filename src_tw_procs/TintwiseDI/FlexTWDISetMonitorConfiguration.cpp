/*
 * Parses a configuration from the request, writes it to the monitor and answers with the result
 * code, a colour mode index and the same configuration object.
 */
#include "TintwiseDI/FlexTWDISetMonitorConfiguration.h"

#include <vector>

#include "TintwiseDI/CalibrationModeResult.h"
#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/MonitorConfiguration.h"
#include "TintwiseDI/TintwiseDIUtil.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

bool FlexTWDISetMonitorConfiguration::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDISetMonitorConfiguration", data, len);
    MonitorConfiguration configuration;
    const bool whole = configuration.readFromBytes(request.args(), request.s(), request.p());
    // Set after the parse because the identity comes from the request, not from the
    // configuration's bytes; the reply below writes this product.
    configuration.product = request.product();
    configuration.serial = request.serial();
    unsigned index = 0;
    request.reply().writeInt(request.run([&] {
        if (!whole)
            return static_cast<int32_t>(vora::kErrorInvalidArgument);
        // Fetched before the write, so the reply holds the index from before it; if the fetch is
        // never reached it stays 0.
        dxCheck(TintwiseDIUtil::GetColorModeIndex(request.serial(), request.product(), &index));
        dxCheck(TintwiseDIUtil::SetMonitorConfiguration(request.serial(), request.product(), configuration,
                                                        std::vector<CalibrationModeResult>()));
        return 0;
    }));
    request.reply().writeInt(static_cast<int32_t>(index));
    configuration.writeToBytes(&request.reply(), request.s(), request.p());
    request.send(mediator);
    return false;
}

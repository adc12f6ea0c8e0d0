/*
 * Answers a front-end request by reading serial and product, asking the monitor for its mode and
 * sending that mode back as a single integer; a reply goes out even when the request is truncated
 * or the monitor fails.
 */
#include "monitor/FlexTWGetSelfCalibrateColorMode.h"

#include <string>

#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"
#include "vora/FlexByteArray.h"

bool FlexTWGetSelfCalibrateColorMode::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    std::string serial = args.readString();
    std::string product = args.readString();

    // A monitor that cannot be read answers the first calibration mode.
    unsigned mode = 1;
    try {
        // A truncated request reads no monitor.
        if (!args.shortRead())
            TWMonitorGetSelfCalibrationColorMode(serial.c_str(), product.c_str(), &mode);
    } catch (const dxerror_exception&) {
        // Set again because the call has a pointer to mode and may have written to it before
        // throwing.
        mode = 1;
    }

    vora::FlexByteArray reply;
    reply.writeInt(static_cast<int>(mode));
    OVFrameFlexMediatorSendBytesAsync(mediator, "FlexTWGetSelfCalibrateColorModeComplete", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}

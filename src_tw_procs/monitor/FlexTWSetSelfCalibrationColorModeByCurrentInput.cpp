/*
 * Reads serial, product and an on/off integer, has the monitor utility switch the mode, and
 * replies with the same serial and product plus 1 or 0 for whether anything changed.
 */
#include "monitor/FlexTWSetSelfCalibrationColorModeByCurrentInput.h"

#include <string>

#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "vora/FlexByteArray.h"

bool FlexTWSetSelfCalibrationColorModeByCurrentInput::operator()(void* mediator, const unsigned char* data,
                                                                 unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    std::string serial = args.readString();
    std::string product = args.readString();
    // Any nonzero integer switches on.
    bool enable = args.readInt() != 0;

    // The front end learns only whether the mode set changed; a failure leaves it unchanged.
    bool changed = false;
    // A truncated request changes nothing.
    if (args.shortRead() || TWMonitorSetSelfCalibrationColorModeByCurrentInput(serial, product, enable, changed) != 0)
        changed = false;

    vora::FlexByteArray reply;
    // The names are echoed for a refused request too, so the front end can match the reply to its
    // monitor.
    reply.writeString(serial);
    reply.writeString(product);
    reply.writeInt(changed ? 1 : 0);
    OVFrameFlexMediatorSendBytesAsync(mediator, "FlexTWSetSelfCalibrationColorModeByCurrentInputComplete", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}

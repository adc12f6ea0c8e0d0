/*
 * Reads a serial and product, asks for the self-calibration mode of the monitor's current input,
 * calls for the switch to the target preset mode and then fetches the result for that mode. Error,
 * clock time and target ID go back behind the serial and product. If either read fails, the
 * payload stays empty, but a reply is still sent.
 */
#include "agentstatus/FlexTWAgentGetSelfCalibrationResult.h"

#include <string>

#include "MonitorParameter.h"
#include "agentstatus/AgentStatusHelpers.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/FlexByteArray.h"

bool FlexTWAgentGetSelfCalibrationResult::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // A truncated request reads nothing from the monitor: the empty payload, as for an unreadable one.
    if (args.shortRead()) {
        AgentSendMonitorReply(mediator, "ReturnFlexTWAgentGetSelfCalibrationResult", serial, product,
                              vora::FlexByteArray());
        return false;
    }

    vora::FlexByteArray reply;
    unsigned mode = 0;
    // The mode must be read first, because the result call below takes it as input. Negative codes
    // are the failures here.
    if (TWMonitorGetSelfCalibrationModeFromCurrentInput(serial, product, &mode) >= 0) {
        AgentSwitchToTargetPresetMode(serial, product);
        DxCtrlSelfCalibrationResultV4 result{};
        DxCtrlSelfCalibrationClockTime time{};
        MonitorParameter parameter;
        unsigned short targetID = 0;
        if (TWMonitorGetSelfCalibrationResult(serial, product, mode, &result, &time, &parameter, &targetID) >= 0) {
            // Nothing is written before both reads have succeeded, so the payload is either a
            // whole record or empty.
            reply.writeString(serial);
            reply.writeString(product);
            reply.writeShort(static_cast<short>(result.error));
            AgentWriteClockTime(reply, time);
            reply.writeShort(static_cast<short>(targetID));
        }
    }
    AgentSendMonitorReply(mediator, "ReturnFlexTWAgentGetSelfCalibrationResult", serial, product, reply);
    return false;
}

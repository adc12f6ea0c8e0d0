#include "agentstatus/FlexTWAgentGetSelfCalibrationResultV2.h"

#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/FlexByteArray.h"

bool FlexTWAgentGetSelfCalibrationResultV2::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // A truncated request reads nothing from the monitor: the empty payload, as for an unreadable one.
    if (args.shortRead()) {
        AgentSendMonitorReply(mediator, "ReturnFlexTWAgentGetSelfCalibrationResultV2", serial, product,
                              vora::FlexByteArray());
        return false;
    }
    const char* s = serial.c_str();
    const char* p = product.c_str();

    vora::FlexByteArray reply;
    unsigned mode = 0;
    if (TWMonitorGetSelfCalibrationModeFromCurrentInput(serial, product, &mode) >= 0) {
        const DxCtrlPresetMode target = AgentSwitchToTargetPresetMode(serial, product);
        reply.writeString(serial);
        reply.writeString(product);

        const int indices = DxCtrlGetSelfIndexCount(s, p);
        reply.writeInt(AgentCountActiveTargets(s, p, target, indices, &DxCtrlGetSelfCalibrationTargetV3));

        for (int i = 0; i < indices; ++i) {
            DxCtrlSelfCalibrationResultV4 result{};
            DxCtrlSelfCalibrationClockTime time{};
            unsigned long executionTime = 0;
            DxCtrlSelfCalibrationResultSetting setting{};
            DxCtrlSelfCalibrationTargetV3 stored{};
            if (TWMonitorGetSelfCalibrationResultV2(serial, product, mode, target, i, &result, &time, &executionTime,
                                                    &setting, &stored) < 0 ||
                !stored.active)
                continue;
            reply.writeShort(static_cast<short>(result.error));
            AgentWriteClockTime(reply, time);
            reply.writeShort(static_cast<short>(stored.targetID));
        }
    }
    AgentSendMonitorReply(mediator, "ReturnFlexTWAgentGetSelfCalibrationResultV2", serial, product, reply);
    return false;
}

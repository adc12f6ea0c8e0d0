#include "agentstatus/FlexTWAgentGetSelfCalibrationResultV5.h"

#include <cstdint>
#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// The library's objects of one self index, released whichever way the block ends.
struct SelfIndexObjects {
    DxCtrlSelfCalResultV5 result = nullptr;
    DxCtrlSelfCalResultSettingV5 setting = nullptr;
    DxCtrlSelfCalTargetV5 target = nullptr;

    SelfIndexObjects() = default;
    SelfIndexObjects(const SelfIndexObjects&) = delete;
    SelfIndexObjects& operator=(const SelfIndexObjects&) = delete;
    ~SelfIndexObjects()
    {
        if (result)
            DxCtrlReleaseSelfCalResultV5(result);
        if (setting)
            DxCtrlReleaseSelfCalResultSettingV5(setting);
        if (target)
            DxCtrlReleaseSelfCalTargetV5(target);
    }
};

bool isNotEnabledAnswer(int result)
{
    return static_cast<uint32_t>(result) == vora::kErrorTimeout ||
           static_cast<uint32_t>(result) == vora::kErrorInvalidConnection;
}

// Writes the count and the blocks; false when an enable bit cannot be read.
bool writeResults(const std::string& serial, const std::string& product, unsigned mode, DxCtrlPresetMode target,
                  vora::FlexByteArray& out)
{
    const int indices = DxCtrlGetSelfIndexCount(serial.c_str(), product.c_str());
    int enabledCount = 0;
    for (int i = 0; i < indices; ++i) {
        signed char enabled = 0;
        const int read = TWGetSelfTargetV5Enable(serial, product, i, &enabled);
        if (isNotEnabledAnswer(read))
            continue;
        if (read < 0)
            return false;
        if (enabled)
            ++enabledCount;
    }
    out.writeInt(enabledCount);

    for (int i = 0; i < indices; ++i) {
        SelfIndexObjects objects;
        DxCtrlSelfCalibrationClockTime time{};
        unsigned long executionTime = 0;
        if (TWMonitorGetSelfCalibrationResultV5(serial, product, mode, target, i, &objects.result, &time,
                                                &executionTime, &objects.setting, &objects.target) < 0)
            continue;
        signed char enabled = 0;
        if (TWGetSelfTargetV5Enable(serial, product, i, &enabled) < 0 || !enabled)
            continue;
        int32_t error = 0;
        uint16_t targetID = 0;
        if (DxCtrlSelfCalResultV5GetError(objects.result, &error) < 0 ||
            DxCtrlSelfCalTargetV5GetIDInt16(objects.target, &targetID) < 0)
            continue;
        out.writeInt(error);
        AgentWriteClockTime(out, time);
        out.writeShort(static_cast<short>(targetID));
    }
    return true;
}

} // namespace

bool FlexTWAgentGetSelfCalibrationResultV5::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // A truncated request reads nothing from the monitor: the empty payload, as for an unreadable one.
    if (args.shortRead()) {
        AgentSendMonitorReply(mediator, "ReturnFlexTWAgentGetSelfCalibrationResultV5", serial, product,
                              vora::FlexByteArray());
        return false;
    }

    vora::FlexByteArray reply;
    unsigned mode = 0;
    if (TWMonitorGetSelfCalibrationModeFromCurrentInput(serial, product, &mode) >= 0) {
        const DxCtrlPresetMode target = AgentSwitchToTargetPresetMode(serial, product);
        vora::FlexByteArray content;
        content.writeString(serial);
        content.writeString(product);
        // An unreadable enable mask answers the empty payload, so the front end never waits in vain.
        if (writeResults(serial, product, mode, target, content))
            reply.writeBytes(content.data(), content.size());
    }
    AgentSendMonitorReply(mediator, "ReturnFlexTWAgentGetSelfCalibrationResultV5", serial, product, reply);
    return false;
}

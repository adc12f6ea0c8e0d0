/*
 * Answers with the number of enabled self indices and then a block of error, time and target ID
 * per index. writeResults makes two passes: the first settles the count, which has to precede the
 * blocks, and the second fetches the results. The operator leaves the request and the reply to
 * AgentAnswerSelfIndexResults and supplies writeResults for the payload.
 */
#include "agentstatus/FlexTWAgentGetSelfCalibrationResultV5.h"

#include <cstdint>
#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "monitor/SelfCalV5Objects.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {

// Tells the two codes that count as "index not enabled" from real read failures. The casts compare
// the signed result with the error codes by its 32-bit pattern.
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
        // This test must stay ahead of the general one below, which would otherwise end the whole
        // answer for a negative code that only means "not enabled". Three indices answering
        // enabled, timeout and disabled give a count of 1.
        if (isNotEnabledAnswer(read))
            continue;
        if (read < 0)
            return false;
        if (enabled)
            ++enabledCount;
    }
    out.writeInt(enabledCount);

    for (int i = 0; i < indices; ++i) {
        SelfCalV5Objects objects;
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
        // The error is written as an int here, while the V2 reply writes it as a short, so one
        // reader cannot serve both layouts.
        out.writeInt(error);
        AgentWriteClockTime(out, time);
        out.writeShort(static_cast<short>(targetID));
    }
    return true;
}

} // namespace

bool FlexTWAgentGetSelfCalibrationResultV5::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // An unreadable enable mask answers the empty payload, so the front end never waits in vain.
    AgentAnswerSelfIndexResults(mediator, data, len, "ReturnFlexTWAgentGetSelfCalibrationResultV5", writeResults);
    return false;
}

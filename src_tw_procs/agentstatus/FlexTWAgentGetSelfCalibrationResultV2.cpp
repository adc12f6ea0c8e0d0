/*
 * Answers with a count followed by one record for each self index whose result can be read and
 * whose target is active. The operator passes the raw request to AgentAnswerSelfIndexResults
 * together with writeResults, which fills the payload for one serial, product, mode and target
 * preset mode.
 */
#include "agentstatus/FlexTWAgentGetSelfCalibrationResultV2.h"

#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/FlexByteArray.h"

namespace {

// The active-target count, then error, time and target ID of each active index.
bool writeResults(const std::string& serial, const std::string& product, unsigned mode, DxCtrlPresetMode target,
                  vora::FlexByteArray& reply)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const int indices = DxCtrlGetSelfIndexCount(s, p);
    reply.writeInt(AgentCountActiveTargets(s, p, target, indices, &DxCtrlGetSelfCalibrationTargetV3));

    for (int i = 0; i < indices; ++i) {
        DxCtrlSelfCalibrationResultV4 result{};
        DxCtrlSelfCalibrationClockTime time{};
        unsigned long executionTime = 0;
        DxCtrlSelfCalibrationResultSetting setting{};
        DxCtrlSelfCalibrationTargetV3 stored{};
        // This one call fills both the result and the stored target, so the active flag is looked
        // at only after the call has succeeded.
        if (TWMonitorGetSelfCalibrationResultV2(serial, product, mode, target, i, &result, &time, &executionTime,
                                                &setting, &stored) < 0 ||
            !stored.active)
            continue;
        // The record carries the target ID but not the index i, so a reader cannot tell from it
        // which indices were passed over.
        reply.writeShort(static_cast<short>(result.error));
        AgentWriteClockTime(reply, time);
        reply.writeShort(static_cast<short>(stored.targetID));
    }
    return true;
}

} // namespace

bool FlexTWAgentGetSelfCalibrationResultV2::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    AgentAnswerSelfIndexResults(mediator, data, len, "ReturnFlexTWAgentGetSelfCalibrationResultV2", writeResults);
    return false;
}

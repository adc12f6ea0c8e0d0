/*
 * Answers with the active-target count and then, for each active self index, its target ID,
 * execution time, calibration setting and correction values. The operator hands the request to
 * AgentAnswerSelfIndexResults, and writeResults fills the payload. The order of the write calls is
 * the wire layout, so a reader has to follow it field by field.
 */
#include "agentstatus/FlexTWAgentGetSelfCorrectionResult.h"

#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/FlexByteArray.h"

namespace {

constexpr unsigned kDecimals = 6;
// The raw corrections are divided by this: 12345 goes out as 1.2345. It is a double, so the
// division keeps the fraction even for integer input.
constexpr double kCorrectionScale = 10000.0;

// The active-target count, then the setting and correction of each active index.
bool writeResults(const std::string& serial, const std::string& product, unsigned mode, DxCtrlPresetMode target,
                  vora::FlexByteArray& reply)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    const int indices = DxCtrlGetSelfIndexCount(s, p);
    reply.writeInt(AgentCountActiveTargets(s, p, target, indices, &DxCtrlGetSelfCorrectionTarget));

    for (int i = 0; i < indices; ++i) {
        DxCtrlSelfCorrectionResult result{};
        DxCtrlSelfCalibrationResultSetting setting{};
        DxCtrlSelfCorrectionTarget stored{};
        if (TWMonitorGetSelfCorrectionResult(serial, product, mode, target, i, &result, &setting, &stored) < 0 ||
            !stored.active)
            continue;
        unsigned executionTime = 0;
        // The call takes no index, so each record repeats the monitor's own value. Only the low 16
        // bits are sent: 70000 goes out as 4464.
        DxCtrlGetCalibrationExecutionTime(s, p, &executionTime);

        reply.writeShort(static_cast<short>(stored.targetID));
        reply.writeShort(static_cast<short>(executionTime & 0xFFFFu));
        reply.writeInt(setting.brightness);
        reply.writeInt(setting.contrast);
        // Elements 0, 4 and 8 are the diagonal of a 3x3 matrix stored in nine values; the others
        // are not sent.
        for (int g : {0, 4, 8})
            reply.writeDouble(setting.gainMatrix[g], kDecimals);
        for (double e : setting.emulationMatrix)
            reply.writeDouble(e, kDecimals);
        reply.writeShort(static_cast<short>(result.error));
        reply.writeDouble(result.P / kCorrectionScale, kDecimals);
        reply.writeDouble(result.Q / kCorrectionScale, kDecimals);
        reply.writeDouble(result.R / kCorrectionScale, kDecimals);
    }
    return true;
}

} // namespace

bool FlexTWAgentGetSelfCorrectionResult::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    AgentAnswerSelfIndexResults(mediator, data, len, "ReturnFlexTWAgentGetSelfCorrectionResult", writeResults);
    return false;
}

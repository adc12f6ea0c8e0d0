/*
 * Walks the requested monitors and lists those whose usage hours have reached the threshold, each
 * with the hours left after subtracting its calibration execution time. A monitor that is not in
 * its target preset mode, or whose times cannot be read, is left out. One reply is sent at the
 * end, even when the list is empty.
 */
#include "agentstatus/FlexTWAgentCheckElapsedTime.h"

#include <cstdint>
#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "vora/FlexByteArray.h"

bool FlexTWAgentCheckElapsedTime::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    vora::FlexByteArray reply;
    struct Values {
        int presetValue;
        uint32_t threshold;
    };
    const auto entries = AgentReadEntries<Values>(args, [](vora::FlexByteArray& a) {
        const int presetValue = a.readInt();
        // The threshold arrives as a signed int and is used as unsigned, so -1 becomes 4294967295.
        return Values{presetValue, static_cast<uint32_t>(a.readInt())};
    });
    for (const auto& e : entries) {
        const std::string& serial = e.serial;
        const std::string& product = e.product;
        const int presetValue = e.rest.presetValue;
        const uint32_t threshold = e.rest.threshold;
        const char* s = serial.c_str();
        const char* p = product.c_str();

        if (!AgentShowsTargetPresetMode(serial, product, presetValue))
            continue;
        DxCtrlUsageTime usage{};
        if (DxCtrlGetUsageTime(s, p, &usage) < 0)
            continue;
        // Reaching the threshold is enough: 100 hours against a threshold of 100 is listed.
        if (usage.hours < threshold)
            continue;
        // Stays 0 on a monitor without this value, which then reports its full usage; a failed
        // read on a supporting monitor skips it instead.
        unsigned executionTime = 0;
        if (DxCtrlSupportedCalibrationExecutionTime(s, p) &&
            DxCtrlGetCalibrationExecutionTime(s, p, &executionTime) < 0)
            continue;

        reply.writeString(serial);
        reply.writeString(product);
        // With 500 usage hours and an execution time of 120, the reply holds 380.
        reply.writeInt(static_cast<int>(usage.hours - static_cast<uint32_t>(executionTime)));
    }
    AgentSendListReply(mediator, "ReturnFlexTWAgentCheckElapsedTime", reply);
    return false;
}

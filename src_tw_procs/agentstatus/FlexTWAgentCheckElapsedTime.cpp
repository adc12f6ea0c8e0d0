#include "agentstatus/FlexTWAgentCheckElapsedTime.h"

#include <cstdint>
#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "vora/FlexByteArray.h"

bool FlexTWAgentCheckElapsedTime::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    vora::FlexByteArray reply;
    while (args.bytesAvailable() > 0) {
        const std::string serial = args.readString();
        const std::string product = args.readString();
        const int presetValue = args.readInt();
        const uint32_t threshold = static_cast<uint32_t>(args.readInt());
        const char* s = serial.c_str();
        const char* p = product.c_str();

        if (!AgentShowsTargetPresetMode(serial, product, presetValue))
            continue;
        DxCtrlUsageTime usage{};
        if (DxCtrlGetUsageTime(s, p, &usage) < 0)
            continue;
        if (usage.hours < threshold)
            continue;
        unsigned executionTime = 0;
        if (DxCtrlSupportedCalibrationExecutionTime(s, p) &&
            DxCtrlGetCalibrationExecutionTime(s, p, &executionTime) < 0)
            continue;

        reply.writeString(serial);
        reply.writeString(product);
        reply.writeInt(static_cast<int>(usage.hours - static_cast<uint32_t>(executionTime)));
    }
    AgentSendListReply(mediator, "ReturnFlexTWAgentCheckElapsedTime", reply);
    return false;
}

#include "agentstatus/FlexTWAgentCheckICCProfile.h"

#include <cstring>
#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "platform/TWUtilsMac.h"
#include "utility/TWProfileHelperProcess.h"
#include "vora/FlexByteArray.h"

bool FlexTWAgentCheckICCProfile::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    vora::FlexByteArray reply;
    while (args.bytesAvailable() > 0) {
        const std::string serial = args.readString();
        const std::string product = args.readString();
        const int presetValue = args.readInt();
        args.readString(); // the screen identifier: the helper finds the display by the monitor
        const std::string expected = args.readString();

        if (!AgentShowsTargetPresetMode(serial, product, presetValue))
            continue;
        char applied[1024] = {};
        if (!TW_CMMGetAppliedProfileWithSerialWith64bitProcess(serial.c_str(), product.c_str(), applied, 1023))
            continue;
        const std::string appliedPath(applied, ::strnlen(applied, sizeof applied));
        if (AgentAppliedProfileIsExpected(appliedPath, expected, TW_IsIccProfileDefectOS()))
            continue;
        reply.writeString(serial);
        reply.writeString(product);
    }
    AgentSendListReply(mediator, "ReturnFlexTWAgentCheckICCProfile", reply);
    return false;
}

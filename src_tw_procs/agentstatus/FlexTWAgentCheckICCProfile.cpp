#include "FlexTWAgentCheckICCProfile.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "AgentStatusHelpers.h"
#include "TWProfileHelperProcess.h"
#include "TWUtilsMac.h"
#include "profilekit/ProfileKit.h"
#include "vora/FlexByteArray.h"

namespace {

// The profile's description, or the empty text when the file cannot be read as a profile.
std::string profileDescription(const std::string& path)
{
    int32_t handle = 0;
    if (IccProfOpen(path.c_str(), &handle) != IccProfErrNone)
        return {};
    char text[ICCPROF_TEXT_CAPACITY] = {};
    const bool read = IccProfV2GetDESCtag(handle, text) == IccProfErrNone;
    IccProfClose(handle);
    return read ? std::string(text, ::strnlen(text, sizeof text)) : std::string();
}

} // namespace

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
        if (appliedPath == expected)
            continue;
        // Where the system reports a copy of the profile rather than the file itself, the
        // descriptions tell whether it is the same profile.
        if (TW_IsIccProfileDefectOS() && profileDescription(appliedPath) == profileDescription(expected))
            continue;
        reply.writeString(serial);
        reply.writeString(product);
    }
    AgentSendListReply(mediator, "ReturnFlexTWAgentCheckICCProfile", reply);
    return false;
}

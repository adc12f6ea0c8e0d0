/*
 * Compares the profile applied to each requested monitor's display with the expected path and
 * lists the monitors where they differ. Monitors outside their target preset mode, or whose
 * applied profile cannot be obtained, are skipped, so absence from the list does not prove a
 * match. The reply is sent once, after the whole list is done.
 */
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
    struct Values {
        int presetValue;
        std::string expected;
    };
    const auto entries = AgentReadEntries<Values>(args, [](vora::FlexByteArray& a) {
        const int presetValue = a.readInt();
        // Must still be read although it is dropped, or the next read would take it for the
        // expected profile.
        a.readString(); // the screen identifier: the helper finds the display by the monitor
        return Values{presetValue, a.readString()};
    });
    for (const auto& e : entries) {
        const std::string& serial = e.serial;
        const std::string& product = e.product;
        const int presetValue = e.rest.presetValue;
        const std::string& expected = e.rest.expected;

        if (!AgentShowsTargetPresetMode(serial, product, presetValue))
            continue;
        char applied[1024] = {};
        // Passing 1023 for a zeroed buffer of 1024 keeps the last byte free for the terminator.
        if (!TW_CMMGetAppliedProfileWithSerialWith64bitProcess(serial.c_str(), product.c_str(), applied, 1023))
            continue;
        const std::string appliedPath(applied, ::strnlen(applied, sizeof applied));
        // The system test decides whether equal descriptions may stand in for equal paths.
        if (AgentAppliedProfileIsExpected(appliedPath, expected, TW_IsIccProfileDefectOS()))
            continue;
        reply.writeString(serial);
        reply.writeString(product);
    }
    AgentSendListReply(mediator, "ReturnFlexTWAgentCheckICCProfile", reply);
    return false;
}

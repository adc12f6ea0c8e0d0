/*
 * Provides the steps the status checks and result commands share: comparing or switching the
 * preset mode, naming the EOTF, testing gamma tables and applied profiles, and sending replies.
 * The checks only read the monitor, while the self-index path switches it to its target mode
 * before any result is read. Replies go out through the mediator, under a name that carries serial
 * and product for one monitor, or under the plain name for a list.
 */
#include "agentstatus/AgentStatusHelpers.h"

#include <vector>

#include "monitor/TWMonitorUtils.h"
#include "ovframe/OVFrame.h"
#include "profile/ICCProfileInfo.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"

namespace {

constexpr int kPresetValueAllowingEmulation = 10;
constexpr int32_t kGammaIndexHLG = 0x111;
// Both ends of the PQ range are included: 0x10C to 0x110 are five indices, ending just below the
// HLG index.
constexpr int32_t kGammaIndexPQFirst = 0x10C;
constexpr int32_t kGammaIndexPQLast = 0x110;

std::string profileDescription(const std::string& path)
{
    ICCProfileInfo info;
    // A profile that fails to load yields the empty description, so two unreadable profiles
    // compare as equal.
    return info.init(path) ? info.desc : std::string();
}

} // namespace

bool AgentShowsTargetPresetMode(const std::string& serial, const std::string& product, int presetValue)
{
    DxCtrlPresetMode target{};
    TWMonitorGetPresetModeForApplyTarget(serial, product, presetValue == kPresetValueAllowingEmulation, &target);
    DxCtrlPresetMode current{};
    if (DxCtrlGetPresetMode(serial.c_str(), product.c_str(), &current) < 0)
        return false;
    // Only the mode numbers are compared; other members of the two structures play no part.
    return current.number == target.number;
}

DxCtrlPresetMode AgentSwitchToTargetPresetMode(const std::string& serial, const std::string& product)
{
    // Zeroed first because the result of the lookup is not looked at.
    DxCtrlPresetMode target{};
    TWMonitorGetPresetModeForApplyTarget(serial, product, false, &target);
    // A current mode that cannot be read is switched as well: the result reads need the target.
    DxCtrlPresetMode current{};
    if (DxCtrlGetPresetMode(serial.c_str(), product.c_str(), &current) < 0 || current.number != target.number)
        DxCtrlSetPresetMode(serial.c_str(), product.c_str(), target);
    // This is the mode that was asked for, not one read back from the monitor after the switch.
    return target;
}

// Each flavour fills a different flag: the standard one sets byGammaIndex and leaves showsTarget
// alone, the other sets showsTarget and leaves byGammaIndex alone. The caller must therefore
// initialise both, and should use the outputs only when the result is true.
bool getCurrentColorModeInfoForCheckSignal(const std::string& serial, const std::string& product,
                                           const std::string& requestedName, bool& byGammaIndex, bool& showsTarget,
                                           std::string& name)
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    int32_t flavour = 0;
    if (!DxCtrlSupportedMode(s, p) || DxCtrlGetFlavor(s, p, &flavour) < 0)
        return false;

    if (flavour == DXC_FLAVOR_STANDARD) {
        byGammaIndex = true;
        int32_t index = 0;
        if (DxCtrlGetGammaIndex(s, p, &index) < 0)
            return false;
        // The name follows the monitor's own gamma index and ignores the requested one. For
        // example, 0x10E gives "PQ", 0x111 gives "HLG", and 0x112 gives the empty name, which
        // still counts as success.
        if (index == kGammaIndexHLG)
            name = "HLG";
        else if (index >= kGammaIndexPQFirst && index <= kGammaIndexPQLast)
            name = "PQ";
        else
            name.clear();
        return true;
    }

    DxCtrlPresetMode target{};
    if (TWMonitorGetPresetModeForApplyTarget(serial, product, false, &target) < 0)
        return false;
    DxCtrlPresetMode current{};
    if (DxCtrlGetPresetMode(s, p, &current) < 0)
        return false;
    // Not showing the target is reported through the flag, not as a failure; the caller decides
    // what follows from it.
    showsTarget = current.number == target.number;
    // Here the name comes from the request. Only these two spellings pass through, "UNDEFIND" ends
    // the check, and other text gives the empty name.
    if (requestedName == "PQ" || requestedName == "HLG")
        name = requestedName;
    else if (requestedName == "UNDEFIND")
        return false;
    else
        name.clear();
    return true;
}

bool IsVideoCardGammaLinear(const char* deviceName)
{
    // The tables must have their full 256 entries before the call, which receives bare pointers
    // and no length.
    std::vector<double> red(256, 0.0), green(256, 0.0), blue(256, 0.0);
    vora::CMMGetVideoCardGamma(deviceName ? deviceName : "", red.data(), green.data(), blue.data());
    return IsLiner2(red) && IsLiner2(green) && IsLiner2(blue);
}

bool AgentAppliedProfileIsExpected(const std::string& applied, const std::string& expected, bool compareDescriptions)
{
    if (applied == expected)
        return true;
    // The profiles are loaded only when the paths differ and the caller allows descriptions to
    // decide.
    return compareDescriptions && profileDescription(applied) == profileDescription(expected);
}

void AgentWriteClockTime(vora::FlexByteArray& out, const DxCtrlSelfCalibrationClockTime& time)
{
    // The order of these writes is the wire order, and each field is narrowed to 16 bits.
    out.writeShort(static_cast<short>(time.year));
    out.writeShort(static_cast<short>(time.month));
    out.writeShort(static_cast<short>(time.day));
    out.writeShort(static_cast<short>(time.hour));
    out.writeShort(static_cast<short>(time.minute));
}

void AgentAnswerSelfIndexResults(void* mediator, const unsigned char* data, unsigned long len, const char* name,
                                 const AgentSelfIndexResults& results)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string serial = args.readString();
    const std::string product = args.readString();
    vora::FlexByteArray reply;
    unsigned mode = 0;
    // The truncation test comes first so that partly read strings are never used to address a
    // monitor.
    if (!args.shortRead() && TWMonitorGetSelfCalibrationModeFromCurrentInput(serial, product, &mode) >= 0) {
        // The switch has to precede the results callback, which reads in the target mode.
        const DxCtrlPresetMode target = AgentSwitchToTargetPresetMode(serial, product);
        // Built apart from the reply, so that when the callback returns false, whatever it already
        // wrote is dropped and the payload stays empty.
        vora::FlexByteArray content;
        content.writeString(serial);
        content.writeString(product);
        if (results(serial, product, mode, target, content))
            reply.writeBytes(content.data(), content.size());
    }
    AgentSendMonitorReply(mediator, name, serial, product, reply);
}

void AgentSendMonitorReply(void* mediator, const char* name, const std::string& serial, const std::string& product,
                           const vora::FlexByteArray& payload)
{
    // The parts are joined without separators: name "Return", serial "12" and product "AB" give
    // "Return12AB".
    const std::string replyName = name + serial + product;
    OVFrameFlexMediatorSendBytesAsync(mediator, replyName.c_str(), payload.data(),
                                      static_cast<unsigned>(payload.size()));
}

void AgentSendListReply(void* mediator, const char* name, const vora::FlexByteArray& payload)
{
    OVFrameFlexMediatorSendBytesAsync(mediator, name, payload.data(), static_cast<unsigned>(payload.size()));
}

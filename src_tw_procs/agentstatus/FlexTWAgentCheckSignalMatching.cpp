/*
 * Compares the signal each requested monitor receives with its settings and lists the monitors
 * where range, colour depth or EOTF disagree. The colour-mode helper first supplies the EOTF name,
 * which the depth and EOTF rules are then applied to. Checks that cannot be completed leave the
 * monitor out, and the single list reply follows the loop.
 */
#include "agentstatus/FlexTWAgentCheckSignalMatching.h"

#include <string>

#include "agentstatus/AgentStatusHelpers.h"
#include "device/SignalMatchingRules.h"
#include "vora/FlexByteArray.h"

namespace {

// The three mismatch flags of one monitor; false when the signal cannot be checked.
bool checkSignal(const std::string& serial, const std::string& product, const std::string& requestedName,
                 bool mismatch[3])
{
    const char* s = serial.c_str();
    const char* p = product.c_str();
    // Both flags need a starting value, because the helper sets only the one that belongs to the
    // monitor's flavour.
    bool byGammaIndex = false;
    bool showsTarget = false;
    std::string name;
    if (!getCurrentColorModeInfoForCheckSignal(serial, product, requestedName, byGammaIndex, showsTarget, name))
        return false;
    // A name from the gamma index describes the current state whatever the preset mode. A name
    // from the request holds only while the monitor shows its target mode.
    if (!byGammaIndex && !showsTarget)
        return false;
    // With several inputs the signal may belong to another port than the mode.
    if (DxCtrlGetInputPortCount(s, p) != 1)
        return false;
    DxCtrlSignalInfoFrame frame{};
    // Support is asked before reading, and for this read and the range extension any result other
    // than 0 ends the check, positive ones included.
    if (!DxCtrlSupportedSignalInfoFrame(s, p) || DxCtrlGetSignalInfoFrame(s, p, &frame) != 0)
        return false;
    DxCtrlRangeExtension extension = 0;
    if (!DxCtrlSupportedRangeExtension(s, p) || DxCtrlGetRangeExtension(s, p, &extension) != 0)
        return false;

    // The rules return true for a match, so each result is inverted. The index order (range,
    // depth, EOTF) is also the order in the reply.
    mismatch[0] = !checkRangeExtensionMatching(extension, frame.inputRange);
    mismatch[1] = !checkColorDepthMatching(name, frame.bitDepth);
    // The name may be empty here, when neither PQ nor HLG applies; it is passed to the rules as it
    // is.
    mismatch[2] = !checkEOTFMatching(name, frame.eotf);
    return true;
}

} // namespace

bool FlexTWAgentCheckSignalMatching::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    vora::FlexByteArray reply;
    const auto entries = AgentReadEntries<std::string>(args, [](vora::FlexByteArray& a) { return a.readString(); });
    for (const auto& e : entries) {
        const std::string& serial = e.serial;
        const std::string& product = e.product;
        const std::string& eotfName = e.rest;

        bool mismatch[3] = {false, false, false};
        if (!checkSignal(serial, product, eotfName, mismatch))
            continue;
        // One mismatch is enough to list the monitor, and all three flags are then sent so the
        // receiver can tell which one failed.
        if (!mismatch[0] && !mismatch[1] && !mismatch[2])
            continue;
        reply.writeString(serial);
        reply.writeString(product);
        reply.writeBool(mismatch[0]);
        reply.writeBool(mismatch[1]);
        reply.writeBool(mismatch[2]);
    }
    AgentSendListReply(mediator, "ReturnFlexTWAgentCheckSignalMatching", reply);
    return false;
}

/*
 * Replies with ideal values computed from the profile applied to a screen. The request is read in
 * a fixed order: white X, Y and Z, serial, screen id, transform flag, then patches. One that comes
 * up short is dropped without a reply.
 */
#include "validation/FlexTWValidationCalcRGBPatchIdealValues.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ovframe/OVFrame.h"
#include "validation/RGBPatchIdealValues.h"
#include "vora/FlexByteArray.h"

namespace {

// The profile applied to the monitor's screen, by serial first, then by screen id; empty when none.
std::string appliedProfile(const std::string& serial, const std::string& screenId)
{
    char buffer[1024] = {0};
    // One byte is held back from the length, and the last byte is zeroed before returning, so the
    // text ends inside the buffer.
    unsigned length = sizeof buffer - 1;
    if (!OVFrameScreenGetProfileWithSerial(serial.c_str(), buffer, &length)) {
        // The failed lookup may have changed both buffer and length, so both are set afresh for
        // the second.
        std::fill(buffer, buffer + sizeof buffer, 0);
        length = sizeof buffer - 1;
        if (!OVFrameScreenGetProfile(screenId.c_str(), buffer, &length))
            return std::string();
    }
    buffer[sizeof buffer - 1] = 0;
    return buffer;
}

} // namespace

bool FlexTWValidationCalcRGBPatchIdealValues::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    colour white{};
    white.X = args.readDouble();
    white.Y = args.readDouble();
    white.Z = args.readDouble();
    const std::string serial = args.readString();
    const std::string screenId = args.readString();
    const bool transform = args.readBool();
    std::vector<colour> patches;
    if (!RGBPatchIdealValues::readPatches(args, patches) || args.shortRead())
        return false;

    RGBPatchIdealValues values(white);
    values.open(appliedProfile(serial, screenId));
    values.reply(mediator, patches, transform);
    return false;
}

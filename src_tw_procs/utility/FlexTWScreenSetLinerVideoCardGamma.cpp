/*
 * Gives every screen in the list the same straight ramp for all three channels and sends no reply.
 * A screen whose device name is not found is skipped, and the rest still get theirs.
 */
#include "utility/FlexTWScreenSetLinerVideoCardGamma.h"

#include <string>
#include <vector>

#include "RequestArgs.h"
#include "ovframe/OVFrame.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"

bool FlexTWScreenSetLinerVideoCardGamma::operator()(void*, const unsigned char* data, unsigned long len)
{
    double ramp[256];
    // Dividing by 255 makes the last entry exactly 1.0; entry 51 is 0.2.
    for (int i = 0; i < 256; ++i)
        ramp[i] = i / 255.0;
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    std::vector<std::string> screens;
    // No reply: a list that does not read whole sets no table.
    if (!readRecords(
            args, kMaxListedRecords, [&args] { return args.readString(); }, screens))
        return false;
    for (const std::string& screenId : screens) {
        char name[256] = {};
        if (OVFrameScreenGetDeviceName(screenId.c_str(), name))
            vora::CMMSetVideoCardGamma(name, ramp, ramp, ramp);
    }
    return false;
}

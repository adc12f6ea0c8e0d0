#include "utility/FlexTWInitProfileForColorPatch.h"

#include <string>

#include "ovframe/OVFrame.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"

bool FlexTWInitProfileForColorPatch::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    (void)mediator;
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string screenId = args.readString();
    if (args.shortRead())
        return false;
    char deviceId[256] = {};
    // An unknown screen leaves the id empty; the call is made all the same.
    OVFrameScreenGetDeviceID(screenId.c_str(), deviceId);
    vora::CMMInitProfileForColorPatch(deviceId);
    return false;
}

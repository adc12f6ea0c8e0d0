#include "utility/FlexTWScreenSetLinerVideoCardGamma.h"

#include <string>

#include "ovframe/OVFrame.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"

bool FlexTWScreenSetLinerVideoCardGamma::operator()(void*, const unsigned char* data, unsigned long len)
{
    double ramp[256];
    for (int i = 0; i < 256; ++i)
        ramp[i] = i / 255.0;
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    while (args.bytesAvailable() > 0) {
        const unsigned long before = args.bytesAvailable();
        const std::string screenId = args.readString();
        char name[256] = {};
        if (OVFrameScreenGetDeviceName(screenId.c_str(), name))
            vora::CMMSetVideoCardGamma(name, ramp, ramp, ramp);
        // A count that does not fit consumes nothing: that ends the list.
        if (args.bytesAvailable() >= before)
            break;
    }
    return false;
}

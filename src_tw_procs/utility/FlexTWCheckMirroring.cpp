#include "utility/FlexTWCheckMirroring.h"

#include <string>

#include "ovframe/OVFrame.h"
#include "utility/TWUtilityFunctions.h"

bool FlexTWCheckMirroring::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const int n = args.readInt();
    int mirrored = 0;
    for (int i = 0; i < n && !mirrored; ++i) {
        const std::string screenId = args.readString();
        mirrored = OVFrameScreenIsMirroringSet(screenId.c_str()) == 1 ? 1 : 0;
    }
    vora::FlexByteArray reply;
    reply.writeInt(mirrored);
    SendUtilityReply(mediator, "ReturnFlexTWCheckMirroring", reply);
    return false;
}

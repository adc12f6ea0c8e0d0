#include "profile/FlexTWRemoveProfile.h"

#include "ovframe/OVFrame.h"
#include "profile/ProfileFolders.h"
#include "profile/ProfileScreens.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

bool FlexTWRemoveProfile::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string screen = args.readString();
    // The frame deletes the file: only a profile of the profile folders, named by its file name.
    const std::string name = args.readString();
    // A truncated request removes nothing: answered as a profile not found.
    const std::string path = args.shortRead() ? std::string() : ProfileFolders::findReadable(name);
    int32_t result = static_cast<int32_t>(vora::kErrorGeneral);
    try {
        if (!path.empty() && ProfileScreens::removeProfile(screen, path))
            result = 0;
    } catch (const dxerror_exception& e) {
        result = static_cast<int32_t>(e.code);
    }
    vora::FlexByteArray reply;
    reply.writeInt(result);
    OVFrameFlexMediatorSendBytesAsync(mediator, "FlexTWRemoveProfileComplete", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}

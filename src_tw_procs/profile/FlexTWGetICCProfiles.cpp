/*
 * Replies with the shared profile list: a count, then a text, class, colour space and path per
 * profile. A nonzero short in the request is passed on to the list as its refresh flag.
 */
#include "profile/FlexTWGetICCProfiles.h"

#include "ovframe/OVFrame.h"
#include "profile/ProfileList.h"
#include "vora/FlexByteArray.h"

bool FlexTWGetICCProfiles::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const bool refresh = args.readShort() != 0;
    // The command has no failure reply: a truncated request lists nothing and is not answered.
    if (args.shortRead())
        return false;
    const std::vector<ICCProfileInfo> profiles = ProfileList::get(refresh);
    vora::FlexByteArray reply;
    reply.writeInt(static_cast<int>(profiles.size()));
    for (const ICCProfileInfo& p : profiles) {
        // A profile without a description is listed under its file name, which ICCProfileInfo
        // stores without folder and extension.
        reply.writeString(p.desc.empty() ? p.fileName : p.desc);
        reply.writeInt(static_cast<int>(p.deviceClass));
        reply.writeInt(static_cast<int>(p.colorSpace));
        reply.writeString(p.path);
    }
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWGetICCProfiles", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}

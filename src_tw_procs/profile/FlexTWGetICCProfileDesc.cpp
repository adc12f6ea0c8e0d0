/*
 * Looks up one profile by name and replies with a status, description, class and colour space. The
 * reply has the same four fields on success and on failure, so a reader can parse it without
 * branching on the status.
 */
#include "profile/FlexTWGetICCProfileDesc.h"

#include "ovframe/OVFrame.h"
#include "profile/ICCProfileInfo.h"
#include "profile/ProfileFolders.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

bool FlexTWGetICCProfileDesc::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string name = args.readString();
    // A truncated request looks nothing up: answered as a profile not found.
    const std::string path = args.shortRead() ? std::string() : ProfileFolders::findReadable(name);
    ICCProfileInfo info;
    const bool ok = !path.empty() && info.init(path);
    vora::FlexByteArray reply;
    reply.writeInt(ok ? 0 : static_cast<int>(vora::kErrorGeneral));
    // After a failure these fields are empty and zero, or hold what init read before it failed.
    reply.writeString(info.desc);
    reply.writeInt(static_cast<int>(info.deviceClass));
    reply.writeInt(static_cast<int>(info.colorSpace));
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWGetICCProfileDesc", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}

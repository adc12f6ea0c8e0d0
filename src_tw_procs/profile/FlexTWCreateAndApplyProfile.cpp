/*
 * Decodes a profile request, has the helper write the profile, and sends the result code to the
 * same mediator as one integer.
 */
#include "profile/FlexTWCreateAndApplyProfile.h"

#include <string>

#include "ovframe/OVFrame.h"
#include "profile/IccProfHelpers.h"
#include "vora/FlexByteArray.h"

bool FlexTWCreateAndApplyProfile::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    std::string path;
    bool existed = false;
    const int32_t result = IccProf_WriteTWProfileFromFlexByteArray(args, path, existed);
    vora::FlexByteArray reply;
    reply.writeInt(result);
    OVFrameFlexMediatorSendBytesAsync(mediator, "FlexTWCreateAndApplyProfileComplete", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    // Returned whatever the result, so a failure shows only in the message.
    return false;
}

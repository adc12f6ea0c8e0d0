/*
 * Replies to a request for colour-management modules with a count, then a signature and a name per
 * module. Finding no modules and failing to read them look the same to the receiver: a lone zero.
 */
#include "profile/FlexTWGetCMMs.h"

#include <cstring>
#include <vector>

#include "ovframe/OVFrame.h"
#include "vora/ColorManagement.h"
#include "vora/FlexByteArray.h"

bool FlexTWGetCMMs::operator()(void* mediator, const unsigned char*, unsigned long)
{
    const unsigned n = vora::CMMGetCMMCount();
    std::vector<vora::CMMCMMInfo> modules(n);
    vora::FlexByteArray reply;
    if (n == 0 || vora::CMMGetCMMs(modules.data(), n) != vora::kErrorSuccess) {
        reply.writeInt(0);
    } else {
        reply.writeInt(static_cast<int>(n));
        for (const vora::CMMCMMInfo& m : modules) {
            reply.writeInt(static_cast<int>(m.signature));
            // The length stops at 32 bytes, so a name that fills its field without a terminator is
            // not read past.
            reply.writeString(std::string(m.name, ::strnlen(m.name, 32)));
        }
    }
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWGetCMMs", reply.data(),
                                      static_cast<unsigned>(reply.size()));
    return false;
}

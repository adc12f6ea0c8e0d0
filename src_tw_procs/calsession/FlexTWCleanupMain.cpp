/*
 * Ends a session: the request's serial and product select the lock, and a short request is refused
 * before anything is touched. The placeholder is terminated first, whether or not this connection
 * then proves to hold the lock. Any failure of the unlock is answered as vora::kErrorGeneral, so
 * the front end sees 0 or that code.
 */
#include "calsession/FlexTWCleanupMain.h"

#include <cstdint>
#include <string>

#include "RequestArgs.h"
#include "calsession/MainSessionLocks.h"
#include "ovframe/OVFrame.h"
#include "platform/TWUtilsMac.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

bool FlexTWCleanupMain::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    // A truncated request releases no session: the general failure.
    if (args.shortRead()) {
        SendRefusal(mediator, "ReturnFlexTWCleanupMain", vora::kErrorGeneral);
        return false;
    }
    TerminateTintwiseDummy();
    const int32_t r = MainSessionLocks::instance().unlock(mediator, serial, product);
    vora::FlexByteArray reply;
    reply.writeInt(r == 0 ? 0 : static_cast<int32_t>(vora::kErrorGeneral));
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWCleanupMain", reply.data(), reply.size());
    return false;
}

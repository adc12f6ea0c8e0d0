/*
 * Starts a session: lock the monitor, then launch the placeholder, in that order so that a refused
 * lock launches nothing. The result starts as vora::kErrorGeneral, which is also the answer while
 * CheckTintwiseIsRunning reports true. Otherwise the lock's own result is sent,
 * DXL_ERR_NO_LOCK_FILE included, although the placeholder is launched in that case.
 */
#include "calsession/FlexTWSetupMain.h"

#include <cstdint>
#include <string>

#include "calsession/MainSessionLocks.h"
#include "dxlock/dxlock.h"
#include "ovframe/OVFrame.h"
#include "platform/TWUtilsMac.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

bool FlexTWSetupMain::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();

    int32_t result = static_cast<int32_t>(vora::kErrorGeneral);
    // A truncated request locks nothing: the general failure.
    if (!args.shortRead() && !CheckTintwiseIsRunning()) {
        result = MainSessionLocks::instance().lock(mediator, serial, product);
        // Without a lock file the session goes on all the same.
        if (result == 0 || result == DXL_ERR_NO_LOCK_FILE)
            LaunchTintwiseDummy();
    }
    vora::FlexByteArray reply;
    reply.writeInt(result);
    OVFrameFlexMediatorSendBytesAsync(mediator, "ReturnFlexTWSetupMain", reply.data(), reply.size());
    return false;
}

#include "session/AutoAdjustCommand.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "RequestArgs.h"
#include "clock/Clock.h"
#include "dxc/DxCtrl.h"
#include "ovframe/OVFrame.h"
#include "session/AutoAdjustWaitingThread.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"
#include "vora/FlexByteArray.h"

namespace {
// A front end's delay never holds its connection longer than this.
constexpr int kMaxDelayMs = 60000;
} // namespace

bool RunAutoAdjustCommand(void* mediator, const unsigned char* data, unsigned long len, int libraryKind,
                          const char* replyName)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string serial = args.readString();
    const std::string product = args.readString();
    const int delay = std::clamp(args.readInt(), 0, kMaxDelayMs);
    // A truncated request starts no adjustment and no wait.
    if (args.shortRead()) {
        SendRefusal(mediator, replyName, vora::kErrorInvalidArgument);
        return false;
    }

    twqz::clock::wait(delay);
    int32_t result = DxCtrlSetAutoAdjust(serial.c_str(), product.c_str(), libraryKind, 0);
    if (!dxIsFailure(result))
        result = 0;
    // The wait and its finish event follow a failed start as well; the reply goes out before the
    // wait starts, so no finish event can overtake it.
    AutoAdjustWaitingThread::instance().restart(mediator, libraryKind - 1, serial, product, [&] {
        vora::FlexByteArray reply;
        reply.writeInt(result);
        OVFrameFlexMediatorSendBytesAsync(mediator, replyName, reply.data(), static_cast<unsigned>(reply.size()));
    });
    return false;
}

/*
 * Checks a peer's item count against the bytes left, and sends refusals as a one-integer reply.
 */
#include "RequestArgs.h"

#include "ovframe/OVFrame.h"

bool countFits(const vora::FlexByteArray& args, int32_t count, std::size_t itemBytes, std::size_t maxCount)
{
    if (count < 0 || static_cast<std::size_t>(count) > maxCount)
        return false;
    // With itemBytes 0 there is nothing to divide by, so maxCount alone limits.
    return itemBytes == 0 || static_cast<std::size_t>(count) <= args.bytesAvailable() / itemBytes;
}

void SendRefusal(void* mediator, const std::string& name, uint32_t code)
{
    vora::FlexByteArray reply;
    reply.writeInt(static_cast<int32_t>(code));
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply.data(), static_cast<unsigned>(reply.size()));
}

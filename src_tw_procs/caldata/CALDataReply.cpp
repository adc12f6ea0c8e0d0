/*
 * Gives the CAL-data commands their common steps: reading counted bytes, naming and sending
 * replies, and running a monitor read under an optional lock. A command passes its read to
 * lockedRead and builds its own reply only when that returns true; true can still come with a
 * non-zero result.
 */
#include "caldata/CALDataReply.h"

#include "caldata/CALDataShortLock.h"
#include "ovframe/OVFrame.h"
#include "twbase/dxerror_exception.h"
#include "vora/ErrorCode.h"

namespace caldata {

bool readCountedBytes(vora::FlexByteArray& args, std::vector<unsigned char>& out)
{
    out.clear();
    const int32_t n = args.readInt();
    // The count comes from the peer: it is checked against what arrived before anything is reserved.
    if (n < 0 || static_cast<unsigned long>(n) > args.bytesAvailable())
        return false;
    out.resize(static_cast<std::size_t>(n));
    // A count of zero succeeds without a read, as data() of an empty vector may be null.
    return n == 0 || args.readBytes(out.data(), static_cast<unsigned>(n));
}

void writeCountedBytes(vora::FlexByteArray& reply, const std::vector<unsigned char>& bytes, bool withBytes)
{
    // The count is written even when the bytes are held back.
    reply.writeInt(static_cast<int32_t>(bytes.size()));
    if (withBytes && !bytes.empty())
        reply.writeBytes(bytes.data(), static_cast<unsigned>(bytes.size()));
}

std::string replyName(const char* base, const std::string& serial, const std::string& product)
{
    return std::string(base) + serial + product;
}

std::string replyName(const char* base, const std::string& serial, const std::string& product, int32_t index)
{
    // No separator is added: product "RK122" with index 12 ends in "RK12212".
    return replyName(base, serial, product) + std::to_string(index);
}

void send(void* mediator, const std::string& name, const vora::FlexByteArray& reply)
{
    OVFrameFlexMediatorSendBytesAsync(mediator, name.c_str(), reply.data(), static_cast<unsigned>(reply.size()));
}

bool lockedRead(void* mediator, const std::string& name, bool truncated, bool lock, const std::string& serial,
                const std::string& product, const std::function<int32_t()>& read, int32_t& result)
{
    result = truncated ? static_cast<int32_t>(vora::kErrorInvalidArgument) : 0;
    if (result != 0)
        return true;
    // Stands outside the try because unwinding would otherwise release the lock before the catch
    // block sends.
    CALDataShortLock guard(lock, serial, product);
    result = guard.result();
    try {
        if (result == 0)
            result = read();
    } catch (const dxerror_exception& e) {
        vora::FlexByteArray reply;
        reply.writeInt(static_cast<int32_t>(e.code));
        send(mediator, name, reply);
        return false;
    }
    return true;
}

} // namespace caldata

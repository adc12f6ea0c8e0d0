#include "caldata/FlexTWGetCALData.h"

#include "caldata/CALDataReply.h"
#include "caldata/CALDataShortLock.h"
#include "monitor/TWMonitorUtils.h"
#include "twbase/dxerror_exception.h"

bool FlexTWGetCALData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string product = args.readString();
    const std::string serial = args.readString();
    const bool lock = args.readBool();

    vora::FlexByteArray reply;
    std::vector<unsigned char> bytes;
    // A truncated request takes no lock and reads nothing.
    int32_t result = args.shortRead() ? static_cast<int32_t>(vora::kErrorInvalidArgument) : 0;
    if (result == 0) {
        CALDataShortLock guard(lock, serial, product);
        result = guard.result();
        try {
            if (result == 0)
                result = TWMonitorGetCALData(serial, product, bytes);
        } catch (const dxerror_exception& e) {
            reply.writeInt(static_cast<int32_t>(e.code));
            caldata::send(mediator, caldata::replyName("ReturnFlexTWGetCALData", serial, product), reply);
            return false;
        }
    }
    reply.writeInt(result);
    caldata::writeCountedBytes(reply, bytes, result == 0);
    caldata::send(mediator, caldata::replyName("ReturnFlexTWGetCALData", serial, product), reply);
    return false;
}

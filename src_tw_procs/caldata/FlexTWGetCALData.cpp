/*
 * Answers a request for the whole CAL data with a result code, a byte count and, on success, the
 * bytes. The monitor is read through lockedRead, which has already replied when it returns false.
 */
#include "caldata/FlexTWGetCALData.h"

#include "caldata/CALDataReply.h"
#include "monitor/TWMonitorUtils.h"

bool FlexTWGetCALData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    // Null data becomes an empty request, whatever length was passed.
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string product = args.readString();
    const std::string serial = args.readString();
    const bool lock = args.readBool();

    const std::string name = caldata::replyName("ReturnFlexTWGetCALData", serial, product);

    std::vector<unsigned char> bytes;
    int32_t result = 0;
    if (!caldata::lockedRead(
            mediator, name, args.shortRead(), lock, serial, product,
            [&] { return TWMonitorGetCALData(serial, product, bytes); }, result))
        return false;
    vora::FlexByteArray reply;
    reply.writeInt(result);
    caldata::writeCountedBytes(reply, bytes, result == 0);
    caldata::send(mediator, name, reply);
    return false;
}

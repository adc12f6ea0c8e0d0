/*
 * Writes a monitor's whole CAL data from a request of product, serial, counted bytes and a lock
 * flag, and answers with one result code. The request is read to its end first, then the optional
 * short lock is taken, then the data is written.
 */
#include "caldata/FlexTWSetCALData.h"

#include "caldata/CALDataReply.h"
#include "caldata/CALDataShortLock.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/ErrorCode.h"

bool FlexTWSetCALData::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string product = args.readString();
    const std::string serial = args.readString();
    std::vector<unsigned char> bytes;
    const bool complete = caldata::readCountedBytes(args, bytes);
    const bool lock = args.readBool();

    int32_t result = static_cast<int32_t>(vora::kErrorInvalidArgument);
    // A count the request does not carry is refused before the lock or the monitor is touched.
    if (complete && !args.shortRead()) {
        // The guard lives until the end of this block, so it spans the write; its own failure code
        // becomes the answer.
        CALDataShortLock guard(lock, serial, product);
        result = guard.result();
        if (result == 0)
            result = TWMonitorSetCALData(serial, product, bytes);
    }
    vora::FlexByteArray reply;
    reply.writeInt(result);
    caldata::send(mediator, caldata::replyName("ReturnFlexTWSetCALData", serial, product), reply);
    return false;
}

/*
 * Writes one numbered CAL-data record together with its 32-byte hash, under the short lock when
 * the request asks for it. The request is product, serial, index, lock flag, hash, then the
 * counted bytes; here the flag comes before the data, not after it. The reply carries the result
 * and the index, even when the write is refused.
 */
#include "caldata/FlexTWSetCALDatabyRecordIndex.h"

#include "caldata/CALDataReply.h"
#include "caldata/CALDataShortLock.h"
#include "monitor/TWMonitorUtils.h"
#include "vora/ErrorCode.h"

bool FlexTWSetCALDatabyRecordIndex::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string product = args.readString();
    const std::string serial = args.readString();
    const int32_t index = args.readInt();
    const bool lock = args.readBool();
    // A missing hash reads as zeros, like every other missing item.
    std::vector<unsigned char> hash(32, 0);
    args.readBytes(hash.data(), static_cast<unsigned>(hash.size()));
    std::vector<unsigned char> bytes;
    const bool complete = caldata::readCountedBytes(args, bytes);

    int32_t result = static_cast<int32_t>(vora::kErrorInvalidArgument);
    if (complete && !args.shortRead()) {
        CALDataShortLock guard(lock, serial, product);
        result = guard.result();
        if (result == 0)
            result = TWMonitorSetCALDatabyRecordIndex(serial, product, index, hash, bytes);
    }
    vora::FlexByteArray reply;
    reply.writeInt(result);
    reply.writeInt(index);
    // The index is part of the reply name too, so answers for different records arrive under
    // different names.
    caldata::send(mediator, caldata::replyName("ReturnFlexTWSetCALDatabyRecordIndex", serial, product, index), reply);
    return false;
}

/*
 * Answers a request for one CAL-data record with the result code, the record index, a byte count
 * and, on success, the bytes. Reading and locking go through lockedRead.
 */
#include "caldata/FlexTWGetCALDatabyRecordIndex.h"

#include "caldata/CALDataReply.h"
#include "monitor/TWMonitorUtils.h"

bool FlexTWGetCALDatabyRecordIndex::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string product = args.readString();
    const std::string serial = args.readString();
    const bool lock = args.readBool();
    const int32_t index = args.readInt();
    const std::string name = caldata::replyName("ReturnFlexTWGetCALDatabyRecordIndex", serial, product, index);

    std::vector<unsigned char> bytes;
    int32_t result = 0;
    if (!caldata::lockedRead(
            mediator, name, args.shortRead(), lock, serial, product,
            [&] { return TWMonitorGetCALDatabyRecordIndex(serial, product, index, bytes); }, result))
        return false;
    vora::FlexByteArray reply;
    reply.writeInt(result);
    reply.writeInt(index);
    // On failure the count is still written but no bytes follow, so a reader must check the result
    // first.
    caldata::writeCountedBytes(reply, bytes, result == 0);
    caldata::send(mediator, name, reply);
    return false;
}

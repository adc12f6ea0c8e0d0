/*
 * Answers a request for one record's hash with the result code, the record index and, on success,
 * the hash bytes. The index is also part of the reply name, so replies for different records stay
 * apart.
 */
#include "caldata/FlexTWGetCALDataHashValuebyRecordIndex.h"

#include "caldata/CALDataReply.h"
#include "monitor/TWMonitorUtils.h"

bool FlexTWGetCALDataHashValuebyRecordIndex::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, data ? static_cast<unsigned>(len) : 0);
    const std::string product = args.readString();
    const std::string serial = args.readString();
    const bool lock = args.readBool();
    const int32_t index = args.readInt();
    const std::string name = caldata::replyName("ReturnFlexTWGetCALDataHashValuebyRecordIndex", serial, product, index);

    std::vector<unsigned char> hash;
    int32_t result = 0;
    if (!caldata::lockedRead(
            mediator, name, args.shortRead(), lock, serial, product,
            [&] { return TWMonitorGetCALDataHashbyRecordIndex(serial, product, index, hash); }, result))
        return false;
    vora::FlexByteArray reply;
    reply.writeInt(result);
    reply.writeInt(index);
    // The hash goes out without a count in front, so its length is whatever remains of the reply.
    if (result == 0 && !hash.empty())
        reply.writeBytes(hash.data(), static_cast<unsigned>(hash.size()));
    caldata::send(mediator, name, reply);
    return false;
}

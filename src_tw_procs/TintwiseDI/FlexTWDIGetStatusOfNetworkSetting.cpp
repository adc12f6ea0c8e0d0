/*
 * Replies with the code, two flags about the network-set target and five date parts, all of them
 * written even when the query fails.
 */
#include "TintwiseDI/FlexTWDIGetStatusOfNetworkSetting.h"

#include <cstdint>

#include "TintwiseDI/DIRequest.h"
#include "TintwiseDI/TintwiseDIUtil.h"

bool FlexTWDIGetStatusOfNetworkSetting::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    DIRequest request("FlexTWDIGetStatusOfNetworkSetting", data, len);
    // Both flags start true and go out that way if the arguments came up short, so the code has to
    // be looked at first.
    bool targetMissing = true;
    bool resultPresent = true;
    uint16_t when[5] = {0, 0, 0, 0, 0}; // year, month, day, hour, minute
    request.reply().writeInt(request.run([&] {
        return TintwiseDIUtil::GetStatusOfNetworkSetting(request.serial(), request.product(), &targetMissing,
                                                         &resultPresent, &when[0], &when[1], &when[2], &when[3],
                                                         &when[4]);
    }));
    request.reply().writeBool(targetMissing);
    request.reply().writeBool(resultPresent);
    // Sent in the order of the array, 16 bits each.
    for (const uint16_t value : when)
        request.reply().writeShort(static_cast<short>(value));
    request.send(mediator);
    return false;
}

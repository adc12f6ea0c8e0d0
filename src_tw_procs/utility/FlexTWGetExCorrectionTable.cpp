/*
 * Lists the names of a sensor's extra corrections together with the index selected. The reply runs
 * count, index, names, status, so a reader must take all the names before it reaches the status.
 */
#include "utility/FlexTWGetExCorrectionTable.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "meterhub/MeterHub.h"
#include "ovframe/OVFrame.h"
#include "utility/TWUtilityFunctions.h"
#include "vora/ErrorCode.h"

bool FlexTWGetExCorrectionTable::operator()(void* mediator, const unsigned char* data, unsigned long len)
{
    vora::FlexByteArray args(data, static_cast<unsigned>(len));
    const std::string sensor = args.readString();
    // The command has no failure reply of its own: a truncated request is not answered.
    if (args.shortRead())
        return false;
    void* handle = OVFrameColorSensorGetHandle(sensor.c_str());

    int32_t result = 0;
    const int32_t count = MDGetExCorrectionCount(handle);
    // Stays 0 in the reply if the index call writes nothing, since its result is not looked at.
    int32_t current = 0;
    MDGetExCorrectionIndex(handle, &current);
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i) {
        char buffer[256] = {};
        int32_t length = 0;
        // The first call passes no buffer and asks for the length alone; the text is fetched only
        // if that succeeds.
        int32_t r = MDGetExCorrectionName(handle, i, nullptr, &length);
        if (r >= 0)
            r = MDGetExCorrectionName(handle, i, buffer, &length);
        if (r < 0)
            result = static_cast<int32_t>(vora::kErrorGeneral);
        // The library's length never reaches past the buffer or its text.
        const std::size_t text = ::strnlen(buffer, sizeof buffer);
        // The shorter of the two wins: a length of 12 over the text "abcde" takes 5, a length of 3
        // takes 3, and zero or less gives an empty name.
        const std::size_t take = length <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(length), text);
        names.emplace_back(buffer, take);
    }

    vora::FlexByteArray reply;
    reply.writeInt(count);
    reply.writeInt(current);
    for (const std::string& name : names)
        reply.writeString(name);
    reply.writeInt(result);
    SendUtilityReply(mediator, "ReturnFlexTWGetExCorrectionTable", reply);
    return false;
}
